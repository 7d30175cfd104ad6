#pragma once

#include "audio/profile_slider.h"
#include "state/profile_keys.h"

// The sound-effect volume slider: keeps "sound_value" and the session's sound volume.
class sound_value : public profile_slider {
  ZX_COMPONENT(sound_value)
 public:
  sound_value() : profile_slider({keys::kSoundValue, 0.f, 1.f, 0.5f, 1.f}) {}

 protected:
  void apply(float stored) override;
};
