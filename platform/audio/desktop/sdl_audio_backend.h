#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/audio/audio_backend.h"

namespace zx {

class Log;

// One voice as the mixer plays it: where it is in its clip and how the game last asked it
// to sound.
struct MixVoice {
  VoiceId id = 0;
  std::shared_ptr<const AudioClip> clip;
  VoiceMix mix;
  double cursor = 0.0;  // in the clip's frames
  bool ended = false;   // ran off the end of its clip; silent until the service stops it
};

// How far the mixer may run ahead of or behind the game's clock before it jumps back to it.
inline constexpr double kResyncSeconds = 0.05;

MixVoice start_voice(VoiceId id, std::shared_ptr<const AudioClip> clip, const VoiceMix& mix);

// Takes the game's latest mix for the voice; true when the voice had drifted more than
// kResyncSeconds from mix.position and was moved there.
bool remix_voice(MixVoice& voice, const VoiceMix& mix);

// Adds every live voice into `out` (interleaved stereo at `out_rate` frames a second) and
// moves their cursors on. Resamples by linear interpolation at clip rate × mix.rate; pan
// only lowers the far side, so a centred sound keeps its gain.
void mix_voices(std::span<MixVoice> voices, std::span<float> out, int out_rate);

// Plays the game's voices on the default SDL audio device, float stereo at 48 kHz. Without a
// device (no sound card, no driver) it stays silent and ok() says so; the game runs the same.
//
// The service's calls are queued on the main thread and handed to the device's thread once
// a frame in update(), under the device lock; the device thread only mixes, so it never
// allocates, frees or reads a file.
class SdlAudioBackend : public AudioBackend {
 public:
  static constexpr int kSampleRate = 48000;
  static constexpr int kBufferFrames = 512;

  explicit SdlAudioBackend(Log* log = nullptr);
  ~SdlAudioBackend() override;
  SdlAudioBackend(const SdlAudioBackend&) = delete;
  SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

  bool ok() const { return device_ != 0; }
  // Why there is no device; empty when ok().
  const std::string& error() const { return error_; }
  int sample_rate() const { return rate_; }

  void play(VoiceId voice, std::shared_ptr<const AudioClip> clip, const VoiceMix& mix) override;
  void mix(VoiceId voice, const VoiceMix& mix) override;
  void stop(VoiceId voice) override;
  void update(float dt) override;

  // Frames the device has asked for since it opened.
  uint64_t frames_mixed() const { return frames_mixed_.load(std::memory_order_relaxed); }
  // Voices handed to the device.
  size_t voice_count() const;
  // Seconds into its clip at which the device plays the voice; negative for an unknown voice.
  double played_position(VoiceId voice) const;

 private:
  struct Command {
    enum class Kind { Play, Mix, Stop } kind;
    VoiceId voice;
    std::shared_ptr<const AudioClip> clip;
    VoiceMix mix;
  };

  static void callback(void* self, uint8_t* stream, int bytes);
  void apply(Command& c);
  void lock() const;
  void unlock() const;

  uint32_t device_ = 0;
  bool subsystem_ = false;
  int rate_ = kSampleRate;
  std::string error_;
  std::vector<Command> commands_;  // main thread only
  std::vector<MixVoice> voices_;   // read by the device thread under the lock
  std::atomic<uint64_t> frames_mixed_{0};
};

}  // namespace zx
