#pragma once

#include "platform/scene/describe.h"
#include "platform/ui/slider.h"

// The look sensitivity slider: 0..1 on the slider is 0.1..2 stored and twice that in effect.
class sensitivity_value : public zx::Component {
  ZX_COMPONENT(sensitivity_value)
 public:
  zx::Ref<zx::Slider> sen_slider;

  void on_enable() override { set_value(); }
  void start() override { set_value(); }

  void set_value();
  void on_slider_change();
};
