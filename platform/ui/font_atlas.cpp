/*
 * Bakes a font into a one-channel atlas and lays out text with the metrics taken on the way.
 * load() reads the file and hands its bytes to decode(), which opens the face, sets the bake size
 * and renders the characters from kFirst to kLast in order. One glyph that fails rejects the whole
 * font, so glyphs_ has no gaps and glyph() can index it by character. Offsets, advances and line
 * metrics are stored per pixel of size, and width() and wrap() multiply them by the size asked
 * for.
 */
#include "platform/ui/font_atlas.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

namespace zx {

namespace {

// Owns the library and the face so every early return frees both.
struct FreeTypeFace {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  ~FreeTypeFace() {
    // The face goes first: closing the library frees the faces it still holds, and the face
    // pointer would then be stale.
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

// Pads to four hex digits: 233 becomes U+00E9.
std::string code_point(char32_t c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
  return buf;
}

// No glyph of a sound font at the bake size is more than a few cells large; a damaged outline
// can claim any size, so it is measured before FreeType rasterises it.
constexpr long kMaxGlyphSide = 4 * FontAtlas::kBakeSize;

}  // namespace

bool read_font_file(const std::filesystem::path& file, std::string& bytes, std::string& error) {
  std::error_code ec;
  // Measured before reading, so an oversized file is refused without being loaded into memory.
  const auto size = std::filesystem::file_size(file, ec);
  if (ec || size == 0 || size > FontAtlas::kMaxFontBytes) {
    error = "no font file of at most 32 MiB";
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) bytes.clear();
  // One test catches a file that did not open, a short read and a file whose size changed after it
  // was measured.
  if (bytes.size() != size) {
    error = "cannot be read";
    return false;
  }
  return true;
}

std::unique_ptr<FontAtlas> FontAtlas::load(const std::filesystem::path& file, std::string& error) {
  std::string bytes;
  std::unique_ptr<FontAtlas> font;
  if (read_font_file(file, bytes, error)) font = decode(bytes, error);
  // The file name is put in front here, for both reading and decoding errors, as neither step adds
  // it.
  if (!font) error = file.string() + ": " + error;
  return font;
}

std::unique_ptr<FontAtlas> FontAtlas::decode(std::string_view bytes, std::string& error) {
  if (bytes.empty() || bytes.size() > kMaxFontBytes) {
    error = "no font of at most 32 MiB";
    return nullptr;
  }
  FreeTypeFace ft;
  if (FT_Init_FreeType(&ft.library) != 0) {
    error = "the font library does not start";
    return nullptr;
  }
  // FreeType reads from these bytes without copying them, so they must outlive the face. Both last
  // until this function returns, and the atlas keeps its own pixels.
  if (FT_New_Memory_Face(ft.library, reinterpret_cast<const FT_Byte*>(bytes.data()),
                         static_cast<FT_Long>(bytes.size()), 0, &ft.face) != 0 ||
      !FT_IS_SCALABLE(ft.face)) {
    error = "not a TrueType or OpenType font";
    return nullptr;
  }
  const FT_Face face = ft.face;
  // The descender is normally negative, so subtracting it adds the part below the baseline: 1900
  // and -500 give 2400.
  const long em = static_cast<long>(face->ascender) - face->descender;
  if (face->units_per_EM == 0 || em <= 0) {
    error = "the font's vertical metrics are damaged";
    return nullptr;
  }
  // The bake size spans ascender to descender, as the layout's size does.
  FT_Size_RequestRec request{};
  request.type = FT_SIZE_REQUEST_TYPE_CELL;
  // FreeType takes sizes in 64ths of a pixel, so 64 pixels are passed as 4096.
  request.height = static_cast<FT_Long>(kBakeSize) * 64;
  if (FT_Request_Size(face, &request) != 0) {
    error = "the font cannot be sized";
    return nullptr;
  }

  auto font = std::unique_ptr<FontAtlas>(new FontAtlas());
  font->pixels_.assign(static_cast<size_t>(kAtlasSide) * kAtlasSide, 0);
  // A share of the full height: 1900 of 2400 is about 0.79, so ascent() at size 24 gives 19.
  font->ascent_ = static_cast<float>(face->ascender) / static_cast<float>(em);
  font->line_height_ = static_cast<float>(face->height) / static_cast<float>(em);
  // Without a usable height from the font, baselines lie one size apart.
  if (face->height <= 0) font->line_height_ = 1.f;
  const float per_pixel = 1.f / static_cast<float>(kBakeSize);

  // Shelves from the top-left, one pixel apart so linear filtering never bleeds.
  int x = 1, y = 1, shelf = 0;
  for (char32_t c = kFirst; c <= static_cast<char32_t>(kLast); ++c) {
    // A character the font lacks has index 0, the font's missing-glyph shape, so it still takes up
    // its place in glyphs_.
    const FT_UInt index = FT_Get_Char_Index(face, c);
    // Unhinted, as the layout scales glyphs to any size from this one.
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) {
      error = "the glyph of " + code_point(c) + " is damaged";
      return nullptr;
    }
    FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) {
      error = "the glyph of " + code_point(c) + " is not an outline";
      return nullptr;
    }
    FT_BBox box;
    FT_Outline_Get_CBox(&slot->outline, &box);
    // The control box is in 64ths of a pixel and encloses the outline, so it bounds the bitmap
    // before any is allocated. The limit works out at 256 pixels a side.
    if ((box.xMax - box.xMin) / 64 > kMaxGlyphSide || (box.yMax - box.yMin) / 64 > kMaxGlyphSide) {
      error = "the glyph of " + code_point(c) + " is far larger than the font's size";
      return nullptr;
    }
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0 ||
        slot->bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) {
      error = "the glyph of " + code_point(c) + " cannot be drawn";
      return nullptr;
    }
    const FT_Bitmap& bm = slot->bitmap;
    const int w = static_cast<int>(bm.width), h = static_cast<int>(bm.rows);
    // Starts a new shelf below the tallest glyph of this one when the right margin would be
    // crossed: x 1000 with w 40 needs 1041 of 1024.
    if (x + w + 1 > kAtlasSide) x = 1, y += shelf + 1, shelf = 0;
    if (w + 2 > kAtlasSide || y + h + 1 > kAtlasSide) {
      error = "the glyphs do not fit the atlas";
      return nullptr;
    }
    for (int row = 0; row < h; ++row) {
      // Rows in FreeType's bitmap are pitch bytes apart, which may differ from the width.
      const unsigned char* src = bm.buffer + static_cast<std::ptrdiff_t>(row) * bm.pitch;
      std::copy(src, src + w, font->pixels_.data() + static_cast<size_t>(y + row) * kAtlasSide + x);
    }
    Glyph g;
    g.atlas_min = {static_cast<float>(x), static_cast<float>(y)};
    g.atlas_max = {static_cast<float>(x + w), static_cast<float>(y + h)};
    // bitmap_top counts up from the baseline and offset counts down, hence the minus: 48 baked
    // pixels become -0.75.
    g.offset =
        glm::vec2(static_cast<float>(slot->bitmap_left), -static_cast<float>(slot->bitmap_top)) *
        per_pixel;
    // The unrounded advance: texts are laid out at many sizes from this one.
    g.advance = static_cast<float>(slot->linearHoriAdvance) / 65536.f * per_pixel;
    font->glyphs_.push_back(g);
    x += w + 1;
    shelf = std::max(shelf, h);
  }
  return font;
}

const FontAtlas::Glyph& FontAtlas::glyph(char32_t c) const {
  // Keeps the index below within glyphs_. Control characters such as a tab become '?' too.
  if (c < kFirst || c > static_cast<char32_t>(kLast)) c = U'?';
  return glyphs_[c - kFirst];
}

// The plain sum of advances, with no kerning between pairs; the renderer moves its pen by the same
// advances, so alignment matches what is drawn.
float FontAtlas::width(std::u32string_view text, float size) const {
  float w = 0.f;
  for (char32_t c : text) w += glyph(c).advance;
  return w * size;
}

std::vector<std::u32string> FontAtlas::wrap(std::u32string_view text, float size,
                                            float max_width) const {
  std::vector<std::u32string> lines;
  size_t start = 0;
  while (true) {
    const size_t end = std::min(text.find(U'\n', start), text.size());
    const std::u32string_view paragraph = text.substr(start, end - start);
    std::u32string line;
    size_t i = 0;
    // The test includes the end, so an empty paragraph goes round once and gives a blank line.
    // Repeated spaces inside a line are kept as empty words, while those at the start of a
    // paragraph vanish.
    while (i <= paragraph.size()) {
      const size_t space = std::min(paragraph.find(U' ', i), paragraph.size());
      const std::u32string_view word = paragraph.substr(i, space - i);
      std::u32string candidate =
          line.empty() ? std::u32string(word) : line + U' ' + std::u32string(word);
      // With room for five characters of equal width, "aa bb cc" becomes "aa bb" and "cc". The
      // space at the break belongs to neither line.
      if (!line.empty() && width(candidate, size) > max_width) {
        lines.push_back(line);
        line = word;
      } else {
        line = std::move(candidate);
      }
      i = space + 1;
    }
    lines.push_back(line);
    // Empty text still gives one line, and a newline at the end gives an empty last line.
    if (end >= text.size()) break;
    start = end + 1;
  }
  return lines;
}

}  // namespace zx
