#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zx {

// A decoded picture: RGBA, 4 bytes a pixel, rows from the top.
struct DecodedPicture {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgba;
};

// What a picture file says of itself before its pixels are decoded.
struct PictureInfo {
  int width = 0;
  int height = 0;
  int channels = 0;  // as stored: 1 grey, 2 grey and alpha, 3 colour, 4 colour and alpha
};

// Every picture the game reads (content, model textures, downloads) is decoded here, by
// libpng or libjpeg: PNG and JPEG only. The size is read and checked against `max_side`
// before any pixel is decoded. False with `error` for anything else, a damaged file or a
// picture larger than allowed.
bool read_picture_info(std::string_view bytes, PictureInfo& info, std::string& error);
bool decode_picture_bytes(std::string_view bytes, int max_side, DecodedPicture& out,
                          std::string& error);

}  // namespace zx
