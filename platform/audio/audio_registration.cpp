/*
 * Adds the audio component types to the given Registry, AudioSource before AudioListener.
 */
#include "platform/audio/audio_registration.h"

#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"

namespace zx {

void register_audio_components(Registry& r) {
  r.add<AudioSource>();
  r.add<AudioListener>();
}

}  // namespace zx
