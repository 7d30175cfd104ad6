#pragma once

#include "audio/profile_slider.h"
#include "state/profile_keys.h"

// The look sensitivity slider: 0..1 on the slider is 0.1..2 stored and twice that in effect.
class sensitivity_value : public profile_slider {
  ZX_COMPONENT(sensitivity_value)
 public:
  sensitivity_value() : profile_slider({keys::kSenValue, 0.1f, 2.f, 1.f, 0.5f}) {}

 protected:
  void apply(float stored) override;
};
