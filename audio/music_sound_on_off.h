#pragma once

#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/scene/describe.h"

// Keeps the audio sources on its object at the stored music or sound volume every frame; an
// effect source is muted while the sound volume is 0.
class music_sound_on_off : public zx::Component {
  ZX_COMPONENT(music_sound_on_off)
 public:
  bool isMusic = false;
  zx::ClipRef victory_sound;
  std::vector<zx::Ref<zx::AudioSource>> AudioSources;

  void awake() override { apply_volume(); }
  void on_enable() override { apply_volume(); }
  void start() override { apply_volume(); }
  void update() override;

  // The victory jingle, on a music source only.
  void stop_ingame_play_vic();

 private:
  void collect();
  void apply_volume();
  float stored(const char* key) const;
};
