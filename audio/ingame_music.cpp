/*
 * Starts the battle's music at a low volume and swaps its track on request.
 */
#include "audio/ingame_music.h"

#include "platform/audio/audio_source.h"

void ingame_music::describe(zx::Describe<ingame_music>& d) {
  d.field("clip1", &ingame_music::clip1)
      .field("clip2", &ingame_music::clip2)
      .op("change_music", &ingame_music::change_music);
}

void ingame_music::start() {
  zx::AudioSource* source = object().get_component<zx::AudioSource>();
  if (!source || !source->active_and_enabled()) return;
  source->play();
  source->volume = 0.3f;
}

void ingame_music::change_music(int i) {
  zx::AudioSource* source = object().get_component<zx::AudioSource>();
  if (!source) return;
  source->stop();
  // Any number other than 1 selects clip2. The clip is changed even on an inactive source, which
  // is then not played.
  source->clip = i == 1 ? clip1 : clip2;
  if (source->active_and_enabled()) source->play();
}
