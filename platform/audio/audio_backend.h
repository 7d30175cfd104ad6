#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "platform/audio/audio_clip.h"

namespace zx {

using VoiceId = uint64_t;

// How one voice should sound right now. The Audio service decides all of it (timing,
// volume, distance), so every backend plays the same game.
struct VoiceMix {
  double position = 0.0;  // seconds into the clip, as the game counts them
  float gain = 1.f;       // 0..1: volume, mute, listener volume and distance applied
  float pan = 0.f;        // -1 left .. 1 right
  float rate = 1.f;       // playback speed: pitch times the time scale the voice follows
  bool loop = false;
  bool paused = false;
};

// Where voices are heard. The service starts a voice once, re-mixes it every frame while it
// plays and stops it when it ends; a backend that mixes may resync to `position` whenever it
// drifts. Clips stay alive while a backend holds them.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual void play(VoiceId voice, std::shared_ptr<const AudioClip> clip, const VoiceMix& mix) = 0;
  virtual void mix(VoiceId voice, const VoiceMix& mix) = 0;
  virtual void stop(VoiceId voice) = 0;
  // Once a frame, after every voice has been mixed; `dt` is the unscaled frame time.
  virtual void update(float dt) = 0;
};

// Plays nothing: keeps each live voice with its latest mix, for tests and headless runs.
class HeadlessAudioBackend : public AudioBackend {
 public:
  struct Voice {
    std::shared_ptr<const AudioClip> clip;
    VoiceMix mix;
  };

  void play(VoiceId voice, std::shared_ptr<const AudioClip> clip, const VoiceMix& mix) override;
  void mix(VoiceId voice, const VoiceMix& mix) override;
  void stop(VoiceId voice) override;
  void update(float dt) override;

  const std::map<VoiceId, Voice>& voices() const { return voices_; }
  double elapsed() const { return elapsed_; }

 private:
  std::map<VoiceId, Voice> voices_;
  double elapsed_ = 0.0;
};

}  // namespace zx
