/*
 * Plays the source on its own object, doing nothing when there is none or it is inactive.
 */
#include "audio/FooterSound.h"

#include "platform/audio/audio_source.h"

void FooterSound::describe(zx::Describe<FooterSound>& d) {
  d.op("PLaySound", &FooterSound::PLaySound);
}

void FooterSound::PLaySound() {
  zx::AudioSource* source = object().get_component<zx::AudioSource>();
  if (source && source->active_and_enabled()) source->play();
}
