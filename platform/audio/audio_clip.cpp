/*
 * Turns WAV files into AudioClip values and keeps one shared copy per clip name. AudioClips::get
 * resolves a name to a file, reads it whole and passes the bytes to parse_wav, which walks the
 * chunks and has read_format check the format before anything is copied. Samples stay as stored,
 * and sample() decodes them one at a time, relying on the limits that parse_wav enforced. Failure
 * reasons travel up as text in `error`, and get() is where they reach the log.
 */
#include "platform/audio/audio_clip.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

#include "platform/core/log.h"
#include "platform/scene/scene_file.h"

namespace zx {

namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

// WAV numbers are little-endian. Building them byte by byte works at any alignment and on any
// host: 0x44 0xAC gives 0xAC44, which is 44100.
uint16_t u16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}
// Each byte is widened to unsigned before its shift, because a top byte of 128 or more shifted by
// 24 would not fit a signed int.
uint32_t u32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Returns false so that a check can report and leave in one statement. A null `error` drops the
// text.
bool fail(std::string* error, std::string what) {
  if (error) *error = std::move(what);
  return false;
}

std::nullopt_t reject(std::string* error, std::string what) {
  fail(error, std::move(what));
  return std::nullopt;
}

// A chunk id fit for a log line.
std::string chunk_name(const uint8_t* id) {
  std::string s(reinterpret_cast<const char*>(id), 4);
  for (char& c : s)
    if (c < 32 || c > 126) c = '?';
  return s;
}

struct Format {
  uint16_t tag = 0;
  int channels = 0;
  int sample_rate = 0;
  int block_align = 0;
  int bits = 0;
};

// Fills `f` as it goes, so after a false return it may be half written and must not be used. The
// caller has already checked that `size` bytes lie inside the file.
bool read_format(const uint8_t* p, uint32_t size, Format& f, std::string* error) {
  if (size < 16) return fail(error, "format chunk is too short");
  f.tag = u16(p);
  f.channels = u16(p + 2);
  const uint32_t rate = u32(p + 4);
  f.block_align = u16(p + 12);
  f.bits = u16(p + 14);
  if (f.tag == kFormatExtensible) {
    // The real format is the first two bytes of the sub-format id.
    if (size < 40 || u16(p + 16) < 22) return fail(error, "extensible format chunk is too short");
    // Replacing the tag here lets the checks below treat an extensible file just like a plain one.
    f.tag = u16(p + 24);
  }
  if (f.tag != kFormatPcm && f.tag != kFormatFloat)
    return fail(error, "unsupported sample format " + std::to_string(f.tag));
  if ((f.tag == kFormatPcm && f.bits != 8 && f.bits != 16) ||
      (f.tag == kFormatFloat && f.bits != 32))
    return fail(error, "unsupported sample size of " + std::to_string(f.bits) + " bits");
  if (f.channels < 1 || f.channels > kMaxClipChannels)
    return fail(error, "bad channel count " + std::to_string(f.channels));
  if (rate < kMinSampleRate || rate > kMaxSampleRate)
    return fail(error, "bad sample rate " + std::to_string(rate));
  f.sample_rate = static_cast<int>(rate);
  // Stereo 16-bit must give 2 * 16 / 8 = 4 bytes. With the checks above this also rules out a
  // frame size of 0, by which parse_wav later divides.
  if (f.block_align != f.channels * f.bits / 8)
    return fail(error, "frame size does not match channels and sample size");
  return true;
}

}  // namespace

int AudioClip::bytes_per_sample() const {
  switch (format) {
    case SampleFormat::Pcm8:
      return 1;
    case SampleFormat::Pcm16:
      return 2;
    case SampleFormat::Float32:
      return 4;
  }
  return 2;
}

// Finds the sample by its byte offset: frame 3, channel 1 of a stereo 16-bit clip is at (3 * 2 +
// 1) * 2 = 14. Nothing is range checked here, so the caller must stay within `frames` and
// `channels`.
float AudioClip::sample(size_t frame, int channel) const {
  const size_t at = (frame * channels + channel) * bytes_per_sample();
  const uint8_t* p = data.data() + at;
  switch (format) {
    case SampleFormat::Pcm8:
      // 8-bit samples are unsigned with silence at 128, so 0 becomes -1 and 255 about 0.992.
      return (static_cast<float>(p[0]) - 128.f) / 128.f;
    case SampleFormat::Pcm16:
      // The cast to int16_t brings back the sign: 0x8000 is -32768 and becomes exactly -1.
      return static_cast<float>(static_cast<int16_t>(u16(p))) / 32768.f;
    case SampleFormat::Float32: {
      const uint32_t bits = u32(p);
      float f;
      std::memcpy(&f, &bits, sizeof f);
      // A float file may hold anything: out-of-range samples clip as a sound card would, and
      // a NaN is silence, so no mixer sums a NaN or a huge value into the output.
      if (std::isnan(f)) return 0.f;
      return std::clamp(f, -1.f, 1.f);
    }
  }
  return 0.f;
}

std::vector<float> AudioClip::to_float() const {
  std::vector<float> out;
  out.reserve(frames * channels);
  for (size_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c) out.push_back(sample(i, c));
  return out;
}

std::optional<AudioClip> parse_wav(std::span<const uint8_t> bytes, std::string* error) {
  if (bytes.size() > kMaxClipFileBytes) return reject(error, "file is too large");
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
      std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
    return reject(error, "not a RIFF/WAVE file");

  Format format;
  bool have_format = false;
  const uint8_t* data = nullptr;
  size_t data_size = 0;
  // Chunks are word aligned; the RIFF size field is often wrong, so the file's own size rules.
  size_t at = 12;
  // The walk ends once both chunks are found, so later chunks are not looked at, and of two format
  // chunks the first counts.
  while (at + 8 <= bytes.size() && !(have_format && data)) {
    const uint8_t* head = bytes.data() + at;
    const uint32_t size = u32(head + 4);
    // The loop condition guarantees at + 8 <= bytes.size(), so this subtraction cannot wrap.
    // Adding `size` to `at` instead would need its own overflow check where size_t is 32 bits.
    if (size > bytes.size() - at - 8)
      return reject(error, "chunk '" + chunk_name(head) + "' runs past the end of the file");
    if (std::memcmp(head, "fmt ", 4) == 0 && !have_format) {
      if (!read_format(head + 8, size, format, error)) return std::nullopt;
      have_format = true;
    } else if (std::memcmp(head, "data", 4) == 0 && !data) {
      // An empty data chunk still sets the pointer, so it counts as found and yields a clip of 0
      // frames.
      data = head + 8;
      data_size = size;
    }
    // An odd chunk is followed by one padding byte: size 5 moves on by 8 + 5 + 1 = 14. The sum
    // fits 32 bits because `size` was just held to the file's own length.
    at += 8 + size + (size & 1u);
  }
  if (!have_format) return reject(error, "no format chunk");
  if (!data) return reject(error, "no data chunk");
  if (data_size % format.block_align != 0)
    return reject(error, "data is not a whole number of frames");

  AudioClip clip;
  clip.format = format.tag == kFormatFloat ? SampleFormat::Float32
                : format.bits == 8         ? SampleFormat::Pcm8
                                           : SampleFormat::Pcm16;
  clip.channels = format.channels;
  clip.sample_rate = format.sample_rate;
  clip.frames = data_size / format.block_align;
  clip.data.assign(data, data + data_size);
  return clip;
}

// Returns null for an empty reference or a clip that could not be read. The cache shares
// ownership, so a loaded clip lives at least as long as this AudioClips.
std::shared_ptr<const AudioClip> AudioClips::get(const ClipRef& ref) {
  if (ref.empty()) return nullptr;
  auto it = cache_.find(ref.name);
  if (it != cache_.end()) return it->second;

  const std::string label = std::string(ClipKind::folder) + "/" + ref.name + ClipKind::extension;
  std::shared_ptr<AudioClip> clip;
  std::string error;
  const auto file =
      resolve_content_file(content_dir_, ClipKind::folder, ref.name, ClipKind::extension, &error);
  if (!file) {
    error = error == "bad name" ? "bad clip name" : error;
  } else {
    // Opening at the end makes tellg() give the file's size, which is checked before any memory is
    // set aside. The read then has to seek back to 0.
    std::ifstream in(*file, std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
    if (size < 0) {
      error = "cannot be read";
    } else if (static_cast<size_t>(size) > kMaxClipFileBytes) {
      error = "file is too large";
    } else {
      std::vector<uint8_t> bytes(static_cast<size_t>(size));
      in.seekg(0);
      in.read(reinterpret_cast<char*>(bytes.data()), size);
      if (!in) {
        error = "cannot be read";
      } else if (auto parsed = parse_wav(bytes, &error)) {
        clip = std::make_shared<AudioClip>(std::move(*parsed));
        clip->name = ref.name;
      }
    }
  }
  if (!clip && log_) log_->error(label + ": " + error);
  // Failures are cached as null too, so the next get() finds the entry and neither reads the file
  // nor logs again.
  cache_.emplace(ref.name, clip);
  return clip;
}

// Goes through get(), so the first question about a clip's length loads the whole file.
double AudioClips::length(const ClipRef& clip) {
  auto c = get(clip);
  return c ? c->length() : 0.0;
}

}  // namespace zx
