#pragma once

#include "platform/scene/describe.h"
#include "platform/ui/slider.h"

// The sound-effect volume slider: keeps "sound_value" and the session's sound volume.
class sound_value : public zx::Component {
  ZX_COMPONENT(sound_value)
 public:
  zx::Ref<zx::Slider> sen_slider;

  void on_enable() override { set_value(); }
  void start() override { set_value(); }

  void set_value();
  void on_slider_change();
};
