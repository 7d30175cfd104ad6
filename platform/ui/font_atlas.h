#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace zx {

// Glyph metrics of one TrueType or OpenType font rasterised once into an atlas by FreeType,
// and the text layout that uses them. Needs no GL, so layout is the same wherever it runs,
// and the content check loads fonts through the same code as the window does.
class FontAtlas {
 public:
  struct Glyph {
    glm::vec2 atlas_min{0.f}, atlas_max{0.f};  // pixels in the atlas, y down
    glm::vec2 offset{0.f};                     // from the pen to the glyph's top-left, y down
    float advance = 0.f;
  };
  static constexpr int kFirst = 32, kLast = 255;  // Latin-1; anything else shows as '?'
  static constexpr int kBakeSize = 64;            // pixels from the lowest descender to the top
  static constexpr int kAtlasSide = 1024;
  static constexpr std::size_t kMaxFontBytes = 32u << 20;

  // Null with the reason when the file is missing, too large, damaged or not a font.
  static std::unique_ptr<FontAtlas> load(const std::filesystem::path& file, std::string& error);
  // The same from the bytes of a font file; `error` does not name a file.
  static std::unique_ptr<FontAtlas> decode(std::string_view bytes, std::string& error);

  const std::vector<unsigned char>& pixels() const { return pixels_; }  // one byte per pixel
  const Glyph& glyph(char32_t c) const;
  // At `size` pixels: above the baseline, and from one baseline to the next.
  float ascent(float size) const { return size * ascent_; }
  float line_height(float size) const { return size * line_height_; }
  float width(std::u32string_view text, float size) const;
  // Breaks at newlines and, beyond `max_width`, between words; a word wider than the whole
  // line stays on a line of its own.
  std::vector<std::u32string> wrap(std::u32string_view text, float size, float max_width) const;

 private:
  std::vector<unsigned char> pixels_;
  std::vector<Glyph> glyphs_;
  float ascent_ = 0.8f, line_height_ = 1.2f;  // per pixel of size
};

// Reads a font file whole after checking its size: empty, unreadable or larger than
// FontAtlas::kMaxFontBytes is an error.
bool read_font_file(const std::filesystem::path& file, std::string& bytes, std::string& error);

}  // namespace zx
