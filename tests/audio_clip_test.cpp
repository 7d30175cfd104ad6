/*
 * Checks the reading of WAV sound at two levels. The parser tests build file images in memory from
 * a Wav, which is valid by default, change one aspect of it and compare the parsed clip or the
 * error text. The last test goes through AudioClips, which finds clips by name in a content
 * directory, and checks that good clips are shared and bad ones logged once.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/core/log.h"
#include "tests/test_components.h"

namespace zx::test {
namespace {

using Bytes = std::vector<uint8_t>;

// Low byte first, the order WAV files use. Higher bits of v are dropped.
void put16(Bytes& b, uint32_t v) {
  b.push_back(v & 0xFF);
  b.push_back(v >> 8 & 0xFF);
}
void put32(Bytes& b, uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}
// The size is passed apart from the body so that a header can claim a length the body doesn't
// have. A body of odd length gets one padding byte, which the size does not count.
void put_chunk(Bytes& b, const char* id, const Bytes& body, uint32_t size) {
  b.insert(b.end(), id, id + 4);
  put32(b, size);
  b.insert(b.end(), body.begin(), body.end());
  if (body.size() & 1) b.push_back(0);
}

// A WAV image, field by field, so each test can break one thing.
struct Wav {
  uint16_t tag = 1;
  uint16_t channels = 1;
  uint32_t rate = 8000;
  uint16_t bits = 16;
  int block_align = -1;  // -1: the right one
  bool extensible = false;
  // With the other defaults this is 8000 frames of 2 bytes at 8000 a second, so exactly one
  // second.
  Bytes samples = Bytes(16000);
  int data_size = -1;  // -1: the real one
  int fmt_size = -1;
  bool junk_first = false;  // an odd-sized chunk before the format
  bool with_format = true;
  bool with_data = true;

  Bytes bytes() const {
    Bytes fmt;
    // In the extensible form this field holds a marker, and the real tag follows in the extension
    // below.
    put16(fmt, extensible ? 0xFFFE : tag);
    put16(fmt, channels);
    put32(fmt, rate);
    const int align = block_align >= 0 ? block_align : channels * bits / 8;
    put32(fmt, rate * align);
    put16(fmt, align);
    put16(fmt, bits);
    if (extensible) {
      // The extension's length: 2 bytes of bits, 4 of zero, then 16 made up of the tag and the 14
      // fixed bytes.
      put16(fmt, 22);
      put16(fmt, bits);
      put32(fmt, 0);
      put16(fmt, tag);
      const uint8_t rest[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
      fmt.insert(fmt.end(), rest, rest + 14);
    }
    Bytes body;
    if (junk_first) put_chunk(body, "LIST", Bytes(5, 'x'), 5);
    if (with_format)
      put_chunk(body, "fmt ", fmt, fmt_size >= 0 ? fmt_size : static_cast<uint32_t>(fmt.size()));
    if (with_data)
      put_chunk(body, "data", samples,
                data_size >= 0 ? data_size : static_cast<uint32_t>(samples.size()));
    Bytes out = {'R', 'I', 'F', 'F'};
    // The RIFF size counts the four letters "WAVE" and the chunks, but not the 8 bytes before
    // them. It follows the bytes really written, even when a chunk's own size is made wrong.
    put32(out, static_cast<uint32_t>(body.size() + 4));
    out.insert(out.end(), {'W', 'A', 'V', 'E'});
    out.insert(out.end(), body.begin(), body.end());
    return out;
  }
};

template <class F>
Wav with(F change) {
  // Each call starts from a fresh valid image, so a case differs from it only by what the change
  // does.
  Wav w;
  change(w);
  return w;
}

TEST(WavFile, ReadsEveryFormatAndLength) {
  struct Case {
    const char* what;
    Wav wav;
    SampleFormat format;
    int channels;
    double seconds;
  };
  // Length is bytes / frame size / rate. Stereo at 4000 gives 16000 / 4 / 4000 = 1 s, float at
  // 2000 gives 16000 / 4 / 2000 = 2 s, and six channels give 12000 / 12 / 8000 = 0.125 s.
  const Case cases[] = {
      {"pcm16 mono", Wav{}, SampleFormat::Pcm16, 1, 1.0},
      {"pcm8 mono", with([](Wav& w) { w.bits = 8; }), SampleFormat::Pcm8, 1, 2.0},
      {"pcm16 stereo", with([](Wav& w) { w.channels = 2, w.rate = 4000; }), SampleFormat::Pcm16, 2,
       1.0},
      {"float", with([](Wav& w) { w.tag = 3, w.bits = 32, w.rate = 2000; }), SampleFormat::Float32,
       1, 2.0},
      {"extensible, 6 channels",
       with([](Wav& w) { w.extensible = true, w.channels = 6, w.samples = Bytes(12 * 1000); }),
       SampleFormat::Pcm16, 6, 0.125},
      {"a chunk before the format", with([](Wav& w) { w.junk_first = true; }), SampleFormat::Pcm16,
       1, 1.0},
      {"no samples", with([](Wav& w) { w.samples.clear(); }), SampleFormat::Pcm16, 1, 0.0},
  };
  for (const Case& c : cases) {
    std::string error;
    const Bytes bytes = c.wav.bytes();
    auto clip = parse_wav(bytes, &error);
    ASSERT_TRUE(clip) << c.what << ": " << error;
    EXPECT_EQ(clip->format, c.format) << c.what;
    EXPECT_EQ(clip->channels, c.channels) << c.what;
    EXPECT_DOUBLE_EQ(clip->length(), c.seconds) << c.what;
    EXPECT_EQ(clip->data.size(), c.wav.samples.size()) << c.what;
  }
}

TEST(WavFile, ConvertsSamplesToUnitRange) {
  // The pairs are low byte first: 0xC000 is -16384, and divided by 32768 that is -0.5. 0x7FFF is
  // 32767, just short of full scale, hence the tolerance for 1.
  Wav pcm16 = with([](Wav& w) { w.channels = 2, w.samples = {0x00, 0xC0, 0xFF, 0x7F}; });
  auto a = parse_wav(pcm16.bytes());
  ASSERT_TRUE(a);
  EXPECT_FLOAT_EQ(a->sample(0, 0), -0.5f);
  EXPECT_NEAR(a->sample(0, 1), 1.f, 1e-4f);

  // 8-bit samples are unsigned with silence at 128: 0 gives -128 / 128 = -1, and 192 gives 64 /
  // 128 = 0.5.
  Wav pcm8 = with([](Wav& w) { w.bits = 8, w.samples = {0, 128, 192, 64}; });
  auto b = parse_wav(pcm8.bytes());
  ASSERT_TRUE(b);
  EXPECT_THAT(b->to_float(), ::testing::ElementsAre(-1.f, 0.f, 0.5f, -0.5f));

  Wav flt = with([](Wav& w) { w.tag = 3, w.bits = 32, w.samples = Bytes(4); });
  const float quarter = -0.25f;
  std::memcpy(flt.samples.data(), &quarter, 4);
  auto c = parse_wav(flt.bytes());
  ASSERT_TRUE(c);
  EXPECT_FLOAT_EQ(c->sample(0, 0), -0.25f);
}

// Float files may store values past full scale, infinities or NaNs: they read clipped, and
// a NaN as silence.
TEST(WavFile, FloatSamplesOutsideTheUnitRangeAreClipped) {
  const std::pair<float, float> cases[] = {
      {0.25f, 0.25f},
      {3.5f, 1.f},
      {-2.f, -1.f},
      {std::numeric_limits<float>::infinity(), 1.f},
      {-std::numeric_limits<float>::infinity(), -1.f},
      {std::numeric_limits<float>::quiet_NaN(), 0.f},
      {-std::numeric_limits<float>::quiet_NaN(), 0.f},
  };
  Wav flt = with([&](Wav& w) { w.tag = 3, w.bits = 32, w.samples = Bytes(4 * std::size(cases)); });
  for (size_t i = 0; i < std::size(cases); ++i)
    std::memcpy(flt.samples.data() + 4 * i, &cases[i].first, 4);
  auto clip = parse_wav(flt.bytes());
  ASSERT_TRUE(clip);
  const std::vector<float> all = clip->to_float();
  ASSERT_EQ(all.size(), std::size(cases));
  // Single samples and the whole conversion are both compared, so the two ways of reading must
  // clip alike.
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(clip->sample(i, 0), cases[i].second) << cases[i].first;
    EXPECT_EQ(all[i], cases[i].second) << cases[i].first;
  }
}

TEST(WavFile, RefusesMalformedHeadersAndAbsurdSizes) {
  struct Case {
    const char* what;
    Bytes bytes;
    const char* error;
  };
  Bytes not_riff = Wav{}.bytes();
  not_riff[0] = 'X';
  // The data chunk still claims 16000 bytes while 15999 are left.
  Bytes truncated = Wav{}.bytes();
  truncated.resize(truncated.size() - 1);
  // Several cases take care to reach the intended check. The 24-bit data is 100 whole frames, so
  // only the sample size is at fault. The huge size is 15 below the signed 32-bit maximum, so
  // adding a chunk's offset to it in that type would overflow. The oversized file is all zeros, so
  // its error shows that the length is checked before the RIFF letters.
  const Case cases[] = {
      {"empty", {}, "not a RIFF/WAVE file"},
      {"not RIFF", not_riff, "not a RIFF/WAVE file"},
      {"no format", with([](Wav& w) { w.with_format = false; }).bytes(), "no format chunk"},
      {"no data", with([](Wav& w) { w.with_data = false; }).bytes(), "no data chunk"},
      {"short format", with([](Wav& w) { w.fmt_size = 12; }).bytes(), "format chunk is too short"},
      {"compressed", with([](Wav& w) { w.tag = 2; }).bytes(), "unsupported sample format 2"},
      {"24-bit", with([](Wav& w) { w.bits = 24, w.samples = Bytes(300); }).bytes(),
       "unsupported sample size of 24 bits"},
      {"16-bit float", with([](Wav& w) { w.tag = 3; }).bytes(),
       "unsupported sample size of 16 bits"},
      {"no channels", with([](Wav& w) { w.channels = 0; }).bytes(), "bad channel count 0"},
      {"too many channels", with([](Wav& w) { w.channels = 33; }).bytes(), "bad channel count 33"},
      {"rate 0", with([](Wav& w) { w.rate = 0; }).bytes(), "bad sample rate 0"},
      {"rate absurd", with([](Wav& w) { w.rate = 4000000000u; }).bytes(), "bad sample rate"},
      {"frame size", with([](Wav& w) { w.block_align = 3; }).bytes(),
       "frame size does not match channels and sample size"},
      {"data past the end", truncated, "chunk 'data' runs past the end of the file"},
      {"huge data", with([](Wav& w) { w.data_size = 0x7FFFFFF0; }).bytes(),
       "chunk 'data' runs past the end of the file"},
      {"part of a frame", with([](Wav& w) { w.samples = Bytes(7); }).bytes(),
       "data is not a whole number of frames"},
      {"file too large", Bytes(kMaxClipFileBytes + 1), "file is too large"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(parse_wav(c.bytes, &error)) << c.what;
    EXPECT_THAT(error, ::testing::HasSubstr(c.error)) << c.what;
  }
}

TEST(AudioClips, ReadsEachClipOnceAndLogsBadOnesOnce) {
  TempContent content;
  const Bytes good = Wav{}.bytes();
  content.write("clips/beep.wav", std::string(good.begin(), good.end()));
  // Only four bytes follow "WAVE", fewer than the 8 of a chunk header, so the file ends without a
  // format chunk.
  content.write("clips/sub/bad.wav", "RIFF....WAVEjunk");
  Log log;
  AudioClips clips(content.dir(), &log);

  auto beep = clips.get(ClipRef{"beep"});
  ASSERT_TRUE(beep);
  EXPECT_EQ(beep->name, "beep");
  // Compares pointers: the second request gets the clip already read.
  EXPECT_EQ(clips.get(ClipRef{"beep"}), beep);
  EXPECT_DOUBLE_EQ(clips.length(ClipRef{"beep"}), 1.0);

  for (int i = 0; i < 2; ++i) {
    EXPECT_FALSE(clips.get(ClipRef{"sub/bad"}));
    EXPECT_FALSE(clips.get(ClipRef{"missing"}));
    // This path would lead back to the good beep.wav, but the name itself is refused.
    EXPECT_FALSE(clips.get(ClipRef{"../clips/beep"}));
  }
  EXPECT_FALSE(clips.get(ClipRef{}));
  std::vector<std::string> lines;
  for (auto& l : log.lines()) lines.push_back(l.text);
  // Two rounds of three bad requests leave three lines, in the order first asked for. The empty
  // reference above gives no clip and no line either.
  EXPECT_THAT(lines, ::testing::ElementsAre("clips/sub/bad.wav: no format chunk",
                                            "clips/missing.wav: cannot be read",
                                            "clips/../clips/beep.wav: bad clip name"));
}

}  // namespace
}  // namespace zx::test
