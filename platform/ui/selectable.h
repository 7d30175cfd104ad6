#pragma once

#include "platform/core/math.h"
#include "platform/scene/describe.h"

namespace zx {

// What a press can reach: buttons, toggles, sliders. A press goes to the nearest enabled
// selectable above the topmost raycast target under the finger; one that is not
// interactable takes the press and does nothing with it, so a greyed-out button never lets
// a tap through to what lies below.
class Selectable : public Component {
 public:
  bool interactable = true;
  Color normal_color = Color::white();
  Color pressed_color{0.78f, 0.78f, 0.78f, 1.f};
  Color disabled_color{0.78f, 0.78f, 0.78f, 0.5f};

  bool pressed() const { return presses_ > 0; }
  // Interactable, enabled and on an active object.
  bool can_press() const { return interactable && active_and_enabled(); }
  // The colour its own object's graphics are tinted with.
  Color tint() const;
  void set_interactable(bool value) { interactable = value; }

  // A completed tap: acts when it can be pressed, else does nothing.
  void click();

  // The event system's side: a finger went down on it or lifted.
  void press_began() { ++presses_; }
  void press_ended() {
    if (presses_ > 0) --presses_;
  }

  void on_disable() override { presses_ = 0; }

 protected:
  virtual void clicked() {}

 private:
  int presses_ = 0;
};

template <class T>
void describe_selectable(Describe<T>& d) {
  d.field("interactable", static_cast<bool T::*>(&T::interactable))
      .field("normal_color", static_cast<Color T::*>(&T::normal_color))
      .field("pressed_color", static_cast<Color T::*>(&T::pressed_color))
      .field("disabled_color", static_cast<Color T::*>(&T::disabled_color))
      .op("set_interactable", static_cast<void (T::*)(bool)>(&T::set_interactable))
      .op("click", static_cast<void (T::*)()>(&T::click));
}

}  // namespace zx
