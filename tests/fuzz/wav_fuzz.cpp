// libFuzzer target: every sound the game plays is read by parse_wav; no file may crash it,
// and a clip it accepts holds whole frames of samples in -1..1 with a finite length.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "platform/audio/audio_clip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  const auto clip = zx::parse_wav(std::span<const uint8_t>(data, size), &error);
  if (!clip) {
    if (error.empty()) std::abort();
    return 0;
  }
  if (clip->channels < 1 || clip->channels > zx::kMaxClipChannels) std::abort();
  if (clip->sample_rate < static_cast<int>(zx::kMinSampleRate) ||
      clip->sample_rate > static_cast<int>(zx::kMaxSampleRate))
    std::abort();
  const size_t frame_bytes = static_cast<size_t>(clip->channels) * clip->bytes_per_sample();
  if (clip->frames * frame_bytes > clip->data.size()) std::abort();
  if (!std::isfinite(clip->length()) || clip->length() < 0) std::abort();
  for (const float s : clip->to_float())
    if (!(s >= -1.f && s <= 1.f)) std::abort();
  return 0;
}
