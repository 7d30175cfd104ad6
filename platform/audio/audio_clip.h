#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/core/assets.h"

namespace zx {

class Log;

enum class SampleFormat { Pcm8, Pcm16, Float32 };

// A sound read from a WAV file: its format and its samples exactly as stored (interleaved),
// so the headless run knows its length without converting anything and a mixer can convert
// what it plays.
struct AudioClip {
  std::string name;
  SampleFormat format = SampleFormat::Pcm16;
  int channels = 1;
  int sample_rate = 44100;
  size_t frames = 0;
  std::vector<uint8_t> data;

  double length() const { return static_cast<double>(frames) / sample_rate; }
  int bytes_per_sample() const;
  // One sample in -1..1 (frame and channel in range).
  float sample(size_t frame, int channel) const;
  // Every sample in -1..1, interleaved.
  std::vector<float> to_float() const;
};

// Limits past which a WAV file is taken as damaged rather than as a sound.
inline constexpr size_t kMaxClipFileBytes = size_t{64} << 20;
inline constexpr int kMaxClipChannels = 32;
inline constexpr uint32_t kMinSampleRate = 1000;
inline constexpr uint32_t kMaxSampleRate = 384000;

// Reads a RIFF/WAVE image: PCM 8 or 16 bit, or 32-bit float, plain or extensible format, any
// chunk order. Returns nullopt with the reason in `error` for anything else.
std::optional<AudioClip> parse_wav(std::span<const uint8_t> bytes, std::string* error = nullptr);

// The clips of content/clips/, each read once. A clip that fails to read is logged once
// and stays missing.
class AudioClips {
 public:
  explicit AudioClips(std::filesystem::path content_dir, Log* log = nullptr)
      : content_dir_(std::move(content_dir)), log_(log) {}

  std::shared_ptr<const AudioClip> get(const ClipRef& clip);
  // The clip's length in seconds; 0 when it cannot be read.
  double length(const ClipRef& clip);

 private:
  std::filesystem::path content_dir_;
  Log* log_;
  std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>> cache_;
};

}  // namespace zx
