/*
 * Pictures are encoded in memory with stb_image_write and handed to the decoder as bytes, so no
 * sample files are needed. The good ones must come back with the right size and pixels through the
 * full decoder, the header reader and decode_picture. The bad ones are made by cutting or patching
 * the same encoded bytes, and must give an error message and no pixels.
 */
#include "platform/core/picture.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <string>
#include <vector>

#include "platform/web/web.h"

namespace zx {
namespace {

// The encoder may hand over its output in several pieces, so each one is added to the string
// behind the context pointer.
void append(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data), size);
}

// A 3x2 picture: red, green, blue over half-transparent white, black, grey.
const std::vector<unsigned char> kPixels = {255, 0,   0,   255, 0, 255, 0, 255, 0,   0,   255, 255,
                                            255, 255, 255, 128, 0, 0,   0, 255, 128, 128, 128, 255};

std::string png_of(const std::vector<unsigned char>& rgba, int w, int h) {
  std::string out;
  stbi_write_png_to_func(append, &out, w, h, 4, rgba.data(), w * 4);
  return out;
}

// One flat grey of 200 in every channel, because JPEG is lossy and a plain area comes back almost
// unchanged.
std::string jpeg_of(int w, int h) {
  std::vector<unsigned char> rgb(static_cast<size_t>(w) * h * 3, 200);
  std::string out;
  stbi_write_jpg_to_func(append, &out, w, h, 3, rgb.data(), 95);
  return out;
}

// The width and height fields of a PNG's header chunk, big-endian at bytes 16 and 20.
std::string with_png_size(std::string png, unsigned w, unsigned h) {
  // The highest byte goes first: 100000 is 0x000186A0 and is stored as 00 01 86 A0. The bytes are
  // overwritten in place, so the input must hold at least 24. The rest of the header chunk, its
  // checksum included, stays as it was.
  for (int i = 0; i < 4; ++i) {
    png[16 + i] = static_cast<char>(w >> (24 - 8 * i));
    png[20 + i] = static_cast<char>(h >> (24 - 8 * i));
  }
  return png;
}

TEST(PictureDecode, PngAndJpegDecodeToRgba) {
  DecodedPicture p;
  std::string error;
  ASSERT_TRUE(decode_picture_bytes(png_of(kPixels, 3, 2), 16, p, error)) << error;
  EXPECT_EQ(p.width, 3);
  EXPECT_EQ(p.height, 2);
  EXPECT_EQ(p.rgba, kPixels);

  ASSERT_TRUE(decode_picture_bytes(jpeg_of(17, 9), 64, p, error)) << error;
  EXPECT_EQ(p.width, 17);
  EXPECT_EQ(p.height, 9);
  // The same p held the PNG before, so the exact size also shows that a decode replaces the old
  // pixels instead of adding to them.
  ASSERT_EQ(p.rgba.size(), 17u * 9 * 4);
  EXPECT_NEAR(p.rgba[0], 200, 3);
  // JPEG has no alpha, so the decoder has to fill it in as opaque.
  EXPECT_EQ(p.rgba[3], 255);

  PictureInfo info;
  ASSERT_TRUE(read_picture_info(png_of(kPixels, 3, 2), info, error)) << error;
  EXPECT_EQ(info.width, 3);
  // The header reader reports the channels stored in the file, 4 here and 3 for the JPEG, although
  // decoding gives RGBA for both.
  EXPECT_EQ(info.channels, 4);
  ASSERT_TRUE(read_picture_info(jpeg_of(17, 9), info, error)) << error;
  EXPECT_EQ(info.height, 9);
  EXPECT_EQ(info.channels, 3);

  // Downloads take the same way.
  const auto web = decode_picture(png_of(kPixels, 3, 2), 16);
  ASSERT_NE(web, nullptr);
  EXPECT_EQ(web->rgba, kPixels);
}

TEST(PictureDecode, BadOrOversizedFilesAreErrorsNotCrashes) {
  const std::string png = png_of(kPixels, 3, 2);
  const std::string jpeg = jpeg_of(40, 30);
  struct Case {
    const char* what;
    std::string bytes;
    int max_side;
    const char* error;  // the start of the message
  };
  // The first 20 bytes of a PNG end after the width field and before the height. The size limits
  // are passed by a 3 pixel side against 2, and by 40 x 30 against 20.
  const Case cases[] = {
      {"empty", "", 64, "not a PNG or JPEG file"},
      {"text", "hello, not a picture", 64, "not a PNG or JPEG file"},
      {"a PNG cut in its header", png.substr(0, 20), 64, "a damaged PNG file"},
      {"a PNG cut in its pixels", png.substr(0, png.size() - 16), 64, "a damaged PNG file"},
      {"a PNG wider than allowed", png, 2, "larger than 2 pixels a side"},
      // Claims 100000 x 100000: refused on the header, no 40 GB buffer is asked for.
      {"a PNG claiming a huge size", with_png_size(png, 100000, 100000), 4096,
       "a damaged PNG file"},
      {"a JPEG cut after its header", jpeg.substr(0, 200), 64, "a damaged JPEG file"},
      {"a JPEG taller than allowed", jpeg, 20, "larger than 20 pixels a side"},
      {"a JPEG signature only", std::string("\xff\xd8\xff", 3), 64, "a damaged JPEG file"},
  };
  for (const Case& c : cases) {
    // A fresh picture for each case, so pixels found in it afterwards can only come from the
    // decode that failed.
    DecodedPicture p;
    std::string error;
    EXPECT_FALSE(decode_picture_bytes(c.bytes, c.max_side, p, error)) << c.what;
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.what << ": " << error;
    EXPECT_TRUE(p.rgba.empty()) << c.what;
    EXPECT_EQ(decode_picture(c.bytes, c.max_side), nullptr) << c.what;
  }
}

}  // namespace
}  // namespace zx
