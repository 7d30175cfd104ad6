#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/desktop/gl_mesh.h"
#include "platform/render/desktop/gl_program.h"
#include "platform/render/desktop/gl_texture.h"
#include "platform/ui/ui_draw.h"

namespace zx {

// Glyph metrics of one TrueType font rasterised once into an atlas, and the text layout
// that uses them. Needs no GL, so layout is the same wherever it runs.
class FontAtlas {
 public:
  struct Glyph {
    glm::vec2 atlas_min{0.f}, atlas_max{0.f};  // pixels in the atlas, y down
    glm::vec2 offset{0.f};                     // from the pen to the glyph's top-left, y down
    float advance = 0.f;
  };
  struct Line {
    std::string text;
    float width = 0.f;  // pixels at the asked size
  };
  static constexpr int kFirst = 32, kLast = 255;  // Latin-1; anything else shows as '?'
  static constexpr int kBakeSize = 64;            // pixels
  static constexpr int kAtlasSide = 1024;

  // Null with the reason when the file is missing or not a font.
  static std::unique_ptr<FontAtlas> load(const std::filesystem::path& ttf, std::string& error);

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

// UTF-8 to code points; a broken sequence reads as U+FFFD.
std::u32string decode_utf8(std::string_view text);

// Draws the canvases' draw list over the 3D view, in screen pixels from the bottom-left:
// sprites (content/sprites/<name>.png) tinted by the item's colour, filled images, raw images
// by texture name, and texts. A sprite that cannot be found draws as a plain coloured quad.
class UiRenderer {
 public:
  static std::unique_ptr<UiRenderer> create(const std::filesystem::path& content_dir,
                                            TextureCache& textures, std::string& error);

  ~UiRenderer();
  UiRenderer(const UiRenderer&) = delete;
  UiRenderer& operator=(const UiRenderer&) = delete;

  // Into the bound framebuffer, `pixels` large; leaves blending off.
  void draw(const std::vector<UiDrawItem>& items, glm::ivec2 pixels);
  const FontAtlas& font() const { return *font_; }

 private:
  struct Batch {
    GLuint texture = 0;
    bool text = false;
    size_t first = 0, count = 0;
  };
  explicit UiRenderer(TextureCache& textures) : textures_(textures) {}

  void add_image(const UiDrawItem& item);
  void add_text(const UiDrawItem& item);
  void add_quad(const Rect& r, glm::vec2 uv_min, glm::vec2 uv_max, const glm::vec4& color);
  void add_mesh(const UiDrawItem& item, const UvRange& uv);
  void add_radial(const UiDrawItem& item, const glm::vec4& color);
  void use(GLuint texture, bool text);

  TextureCache& textures_;
  std::unique_ptr<FontAtlas> font_;
  GLuint font_texture_ = 0;
  GlProgram program_;
  std::unique_ptr<GlStream> stream_;
  std::vector<ColorVertex> vertices_;
  std::vector<Batch> batches_;
};

}  // namespace zx
