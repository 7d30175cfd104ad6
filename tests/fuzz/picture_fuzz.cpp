// libFuzzer target: content pictures, model textures and downloaded pictures all go through
// decode_picture_bytes; no file may crash it or decode past its size limit.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/core/picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  constexpr int kMaxSide = 512;
  zx::DecodedPicture p;
  std::string error;
  if (zx::decode_picture_bytes(bytes, kMaxSide, p, error)) {
    if (p.width <= 0 || p.height <= 0 || p.width > kMaxSide || p.height > kMaxSide) std::abort();
    if (p.rgba.size() != static_cast<size_t>(p.width) * p.height * 4) std::abort();
  } else if (error.empty() || !p.rgba.empty()) {
    std::abort();
  }
  zx::PictureInfo info;
  (void)zx::read_picture_info(bytes, info, error);
  return 0;
}
