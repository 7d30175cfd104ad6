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
#include "platform/ui/font_atlas.h"
#include "platform/ui/ui_draw.h"

namespace zx {

// UTF-8 to code points; a broken sequence reads as U+FFFD.
std::u32string decode_utf8(std::string_view text);

// Draws the canvases' draw list over the 3D view, in screen pixels from the bottom-left:
// sprites (content/sprites/<name>.png) tinted by the item's colour, filled images, raw images
// by texture name, and texts. A sprite that cannot be found draws as a plain coloured quad.
class UiRenderer {
 public:
  // The font is read by the caller, so a damaged file is told apart from a missing OpenGL.
  static std::unique_ptr<UiRenderer> create(std::unique_ptr<FontAtlas> font, TextureCache& textures,
                                            std::string& error);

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
