// libFuzzer target: every font the game draws with goes through FontAtlas::decode; no file may
// crash it, and a font it accepts lays out text with finite metrics inside its atlas.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/ui/font_atlas.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto font = zx::FontAtlas::decode(bytes, error);
  if (!font) {
    if (error.empty()) std::abort();
    return 0;
  }
  constexpr float side = static_cast<float>(zx::FontAtlas::kAtlasSide);
  for (char32_t c = zx::FontAtlas::kFirst; c <= static_cast<char32_t>(zx::FontAtlas::kLast); ++c) {
    const auto& g = font->glyph(c);
    if (g.atlas_min.x < 0.f || g.atlas_min.y < 0.f || g.atlas_max.x > side ||
        g.atlas_max.y > side || !std::isfinite(g.advance))
      std::abort();
  }
  if (!std::isfinite(font->width(U"Zorvex \u00e9", 20.f)) ||
      !std::isfinite(font->line_height(20.f)))
    std::abort();
  return 0;
}
