/*
 * Attaches the listener to the world's Audio service while enabled and detaches it when disabled;
 * without that service, both hooks do nothing.
 */
#include "platform/audio/audio_listener.h"

#include "platform/audio/audio.h"

namespace zx {

void AudioListener::describe(Describe<AudioListener>&) {}

void AudioListener::on_enable() {
  if (Audio* audio = world().service<Audio>()) audio->attach(*this);
}

void AudioListener::on_disable() {
  if (Audio* audio = world().service<Audio>()) audio->detach(*this);
}

}  // namespace zx
