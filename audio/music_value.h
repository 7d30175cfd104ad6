#pragma once

#include "audio/profile_slider.h"
#include "state/profile_keys.h"

// The music volume slider: keeps "music_value" and the session's music volume.
class music_value : public profile_slider {
  ZX_COMPONENT(music_value)
 public:
  music_value() : profile_slider({keys::kMusicValue, 0.f, 1.f, 0.5f, 1.f}) {}

 protected:
  void apply(float stored) override;
};
