/*
 * Stores the latest mix of each live voice instead of sounding it; a mix or stop for an id it does
 * not hold changes nothing.
 */
#include "platform/audio/audio_backend.h"

namespace zx {

void HeadlessAudioBackend::play(VoiceId voice, std::shared_ptr<const AudioClip> clip,
                                const VoiceMix& mix) {
  voices_[voice] = {std::move(clip), mix};
}

void HeadlessAudioBackend::mix(VoiceId voice, const VoiceMix& mix) {
  if (auto it = voices_.find(voice); it != voices_.end()) it->second.mix = mix;
}

void HeadlessAudioBackend::stop(VoiceId voice) {
  voices_.erase(voice);
}

void HeadlessAudioBackend::update(float dt) {
  elapsed_ += dt;
}

}  // namespace zx
