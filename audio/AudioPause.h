#pragma once

#include "platform/scene/describe.h"

// Applies the mute toggle and the stored volume to the audio source on its object. A toggle
// silences the source only while the matching volume is 0.
class AudioPause : public zx::Component {
  ZX_COMPONENT(AudioPause)
 public:
  bool isMusic = false;

  void awake() override { apply_mute(); }
  void start() override { apply_mute(); }
  void update() override;

 private:
  void apply_mute();
};
