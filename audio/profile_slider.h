#pragma once

#include "platform/scene/describe.h"
#include "platform/ui/slider.h"

// A settings slider kept in a Profile float: shows the stored value when enabled and when
// started (creating the key at its first value), stores each move clamped to its range, and
// hands the stored value to the setting it drives.
class profile_slider : public zx::Component {
 public:
  zx::Ref<zx::Slider> sen_slider;

  void on_enable() override { set_value(); }
  void start() override { set_value(); }

  void set_value();
  void on_slider_change();

 protected:
  struct Setting {
    const char* key;
    float lo, hi;       // the stored range
    float first_value;  // stored when the key is absent
    float to_slider;    // slider position = stored value x this
  };
  explicit profile_slider(Setting setting) : setting_(setting) {}

  // Puts the stored value into effect (session values, the look speed).
  virtual void apply(float stored) = 0;

  template <class T>
  static void describe_common(zx::Describe<T>& d);

 private:
  Setting setting_;
};

template <class T>
void profile_slider::describe_common(zx::Describe<T>& d) {
  using P = profile_slider;
  d.field("sen_slider", static_cast<zx::Ref<zx::Slider> T::*>(&P::sen_slider))
      .op("set_value", static_cast<void (T::*)()>(&P::set_value))
      .op("on_slider_change", static_cast<void (T::*)()>(&P::on_slider_change));
}
