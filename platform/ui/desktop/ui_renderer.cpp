/*
 * Turns a list of draw items into one vertex list and a list of batches, uploads the vertices once
 * and draws the batches in order. The add functions for images and texts call use() before they
 * append anything, since that opens the batch whose count the quad, mesh and radial helpers then
 * raise. Item order is kept throughout: depth testing is off, so later items cover earlier ones.
 * Positions are pixels with y up, while the font atlas has y down, which add_text has to turn
 * over.
 */
#include "platform/ui/desktop/ui_renderer.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include <glm/gtc/matrix_transform.hpp>

namespace zx {

namespace {

const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform mat4 u_projection;
out vec2 v_uv;
out vec4 v_color;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  gl_Position = u_projection * vec4(a_position, 1.0);
}
)";

// Texts sample coverage from the font atlas' single channel; pictures are tinted.
const char* kFragment = R"(#version 330 core
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_texture;
uniform int u_text;
out vec4 o_color;
void main() {
  vec4 t = texture(u_texture, v_uv);
  o_color = u_text == 1 ? vec4(v_color.rgb, v_color.a * t.r) : v_color * t;
}
)";

}  // namespace

std::u32string decode_utf8(std::string_view s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    // Continuation bytes still to come, or -1 for a byte that cannot start a sequence. For C3 A9
    // the lead gives extra 1 and c 3, and the next byte makes (3 << 6) | 0x29 = 0xE9.
    int extra = 0;
    char32_t c = b;
    if (b >= 0x80) {
      if ((b >> 5) == 0x6) {
        extra = 1, c = b & 0x1F;
      } else if ((b >> 4) == 0xE) {
        extra = 2, c = b & 0x0F;
      } else if ((b >> 3) == 0x1E) {
        extra = 3, c = b & 0x07;
      } else {
        extra = -1;
      }
    }
    // A sequence cut off by the end of the text fails here, before its missing bytes are read.
    bool ok = extra >= 0 && i + extra < s.size();
    for (int k = 1; ok && k <= extra; ++k) {
      const auto n = static_cast<unsigned char>(s[i + k]);
      ok = (n & 0xC0) == 0x80;
      c = (c << 6) | (n & 0x3F);
    }
    out.push_back(ok ? c : U'\uFFFD');
    // A broken sequence gives up just its first byte, so C3 followed by 'A' yields U+FFFD and then
    // 'A' instead of swallowing the letter.
    i += ok ? extra + 1 : 1;
  }
  return out;
}

// Needs a current OpenGL context, as it builds the program and the font texture at once.
std::unique_ptr<UiRenderer> UiRenderer::create(std::unique_ptr<FontAtlas> font,
                                               TextureCache& textures, std::string& error) {
  std::unique_ptr<UiRenderer> r(new UiRenderer(textures));
  r->font_ = std::move(font);
  if (!r->font_ || !r->program_.build(kVertex, kFragment, error)) return nullptr;
  glGenTextures(1, &r->font_texture_);
  glBindTexture(GL_TEXTURE_2D, r->font_texture_);
  // The atlas is one byte per pixel with no padding between rows.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, FontAtlas::kAtlasSide, FontAtlas::kAtlasSide, 0, GL_RED,
               GL_UNSIGNED_BYTE, r->font_->pixels().data());
  // The texture has a single level, and the default minifying filter expects mipmaps, without
  // which it would not be complete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  r->stream_ = std::make_unique<GlStream>();
  return r;
}

UiRenderer::~UiRenderer() {
  if (font_texture_) glDeleteTextures(1, &font_texture_);
}

void UiRenderer::draw(const std::vector<UiDrawItem>& items, glm::ivec2 pixels) {
  vertices_.clear();
  batches_.clear();
  for (const auto& item : items) {
    if (item.color.a <= 0.f) continue;
    if (item.kind == UiDrawItem::Kind::Text)
      add_text(item);
    else
      add_image(item);
  }
  // Nothing to show leaves the GL state untouched. Batches may exist even so, with a count of
  // zero.
  if (vertices_.empty()) return;
  glViewport(0, 0, pixels.x, pixels.y);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Alpha has its own factors so that it adds up as coverage: half-transparent over opaque gives
  // 0.5 + 1 * 0.5 = 1, where the colour factors would give 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  program_.use();
  program_.set("u_projection", glm::ortho(0.f, static_cast<float>(pixels.x), 0.f,
                                          static_cast<float>(pixels.y), -1.f, 1.f));
  program_.set("u_texture", 0);
  glActiveTexture(GL_TEXTURE0);
  stream_->upload(vertices_);
  for (const auto& b : batches_) {
    glBindTexture(GL_TEXTURE_2D, b.texture);
    program_.set("u_text", b.text ? 1 : 0);
    stream_->draw_range(b.first, b.count);
  }
  glDisable(GL_BLEND);
}

// Joins only neighbouring items of the same texture and mode, because gathering distant ones would
// change what covers what. The new batch starts at the current end of the vertices, so this has to
// come before they are appended.
void UiRenderer::use(GLuint texture, bool text) {
  if (batches_.empty() || batches_.back().texture != texture || batches_.back().text != text)
    batches_.push_back({texture, text, vertices_.size(), 0});
}

void UiRenderer::add_quad(const Rect& r, glm::vec2 uv_min, glm::vec2 uv_max,
                          const glm::vec4& color) {
  // Corners run counter-clockwise from r.min and form two triangles along the a-c diagonal. uv_min
  // belongs to r.min, the bottom-left corner.
  const ColorVertex a{{r.min.x, r.min.y, 0.f}, uv_min, color};
  const ColorVertex b{{r.max.x, r.min.y, 0.f}, {uv_max.x, uv_min.y}, color};
  const ColorVertex c{{r.max.x, r.max.y, 0.f}, uv_max, color};
  const ColorVertex d{{r.min.x, r.max.y, 0.f}, {uv_min.x, uv_max.y}, color};
  vertices_.insert(vertices_.end(), {a, b, c, a, c, d});
  batches_.back().count += 6;
}

// Each vertex keeps the texture point of the corner it was built from, so a turned or
// reshaped quad carries its picture with it.
void UiRenderer::add_mesh(const UiDrawItem& item, const UvRange& uv) {
  // Leftover vertices that make no full triangle are dropped: 8 become 6. A partial triangle would
  // shift the corners of whatever follows in the batch.
  const size_t whole = item.mesh.size() / 3 * 3;
  for (size_t i = 0; i < whole; ++i) {
    const UiVertex& v = item.mesh[i];
    vertices_.push_back({{v.position, 0.f},
                         uv.min + v.uv * (uv.max - uv.min),
                         {v.color.r, v.color.g, v.color.b, v.color.a}});
  }
  batches_.back().count += whole;
}

void UiRenderer::add_image(const UiDrawItem& item) {
  const TextureCache::Texture* t =
      item.pixels ? textures_.find(item.pixels) : textures_.find(item.source);
  // With no texture found, white times the tint leaves the plain colour. Pixels held by the item
  // take precedence over its source name.
  use(t ? t->id : textures_.white(), false);
  const glm::vec4 color{item.color.r, item.color.g, item.color.b, item.color.a};
  const float amount = std::clamp(item.fill_amount, 0.f, 1.f);
  // Whatever is drawn whole ends in this branch, the one place where the mesh and the crop are
  // used. A partly filled image goes on below with a plain rectangle.
  if (item.kind == UiDrawItem::Kind::RawImage || item.image_type == Image::Type::Simple ||
      amount >= 1.f) {
    UvRange uv;
    if (item.crop_to_fill && t) uv = crop_to_fill_uv(item.rect.size(), glm::vec2(t->size));
    if (!item.mesh.empty()) {
      add_mesh(item, uv);
      return;
    }
    add_quad(item.rect, uv.min, uv.max, color);
    return;
  }
  if (amount <= 0.f) return;
  Rect r = item.rect;
  glm::vec2 uv_min{0.f}, uv_max{1.f};
  const glm::vec2 size = r.size();
  switch (item.fill_method) {
    case Image::FillMethod::Horizontal:
    case Image::FillMethod::Vertical: {
      // Origin 1 fills from the right (or top) end.
      const int axis = item.fill_method == Image::FillMethod::Horizontal ? 0 : 1;
      if (item.fill_origin == 1) {
        // The rectangle and the texture range shrink together, so the picture is cut off, not
        // squeezed. For x from 100 to 300 and amount 0.25, min.x becomes 250 and uv_min.x 0.75.
        r.min[axis] = r.max[axis] - size[axis] * amount;
        uv_min[axis] = 1.f - amount;
      } else {
        r.max[axis] = r.min[axis] + size[axis] * amount;
        uv_max[axis] = amount;
      }
      break;
    }
    case Image::FillMethod::Radial360:
      add_radial(item, color);
      return;
  }
  add_quad(r, uv_min, uv_max, color);
}

// A fan from the centre sweeping fill_amount of a turn from the origin's side. Angles are
// taken in the rectangle's own unit square, so the sweep reaches the corners at 45 degrees
// steps and the straight runs between samples lie on the edges.
void UiRenderer::add_radial(const UiDrawItem& item, const glm::vec4& color) {
  constexpr float kStep = 5.f;  // divides 45, so every corner is a sample
  static constexpr float kStart[4] = {-90.f, 0.f, 90.f, 180.f};  // bottom, right, top, left
  const float start = kStart[std::clamp(item.fill_origin, 0, 3)];
  const float sweep = 360.f * std::clamp(item.fill_amount, 0.f, 1.f);
  // Angles grow counter-clockwise with y up, so a clockwise sweep counts down.
  const float direction = item.fill_clockwise ? -1.f : 1.f;
  const glm::vec2 centre = item.rect.center(), half = item.rect.size() * 0.5f;
  auto at = [&](float degrees) {
    const float a = glm::radians(degrees);
    glm::vec2 d{std::cos(a), std::sin(a)};
    // Pushes the point from the circle out to the square's edge: 45 degrees goes from (0.71, 0.71)
    // to the corner (1, 1), and 30 degrees to (1, 0.58).
    d /= std::max(std::abs(d.x), std::abs(d.y));
    return ColorVertex{{centre + half * d, 0.f}, 0.5f * (d + 1.f), color};
  };
  const ColorVertex middle{{centre, 0.f}, {0.5f, 0.5f}, color};
  for (float done = 0.f; done < sweep;) {
    // The last slice is cut to what is left: an amount of 0.02 sweeps 7.2 degrees, as one slice of
    // 5 and one of 2.2. done then equals sweep exactly and the loop ends.
    const float next = std::min(sweep, done + kStep);
    vertices_.insert(vertices_.end(),
                     {middle, at(start + direction * done), at(start + direction * next)});
    batches_.back().count += 3;
    done = next;
  }
}

void UiRenderer::add_text(const UiDrawItem& item) {
  const float size = item.font_size;
  if (size <= 0.f || item.text.empty()) return;
  use(font_texture_, true);
  const glm::vec4 color{item.color.r, item.color.g, item.color.b, item.color.a};
  const auto lines = font_->wrap(decode_utf8(item.text), size, item.rect.size().x);
  const float line_h = font_->line_height(size);
  const float block = line_h * static_cast<float>(lines.size());
  // The alignments are numbered row by row, three to a row: 5 gives column 2 and row 1, right and
  // middle.
  const int a = static_cast<int>(item.alignment);
  const int column = a % 3, row = a / 3;  // 0 left/upper, 1 centre/middle, 2 right/lower
  const Rect& r = item.rect;
  // The top edge of the whole block of lines, with y up. Two lines of 24 centred on 100 start at
  // 124.
  const float top = row == 0 ? r.max.y : row == 1 ? r.center().y + block * 0.5f : r.min.y + block;
  const float atlas = static_cast<float>(FontAtlas::kAtlasSide);
  float baseline = top - font_->ascent(size);
  for (const auto& line : lines) {
    const float w = font_->width(line, size);
    float pen = column == 0 ? r.min.x : column == 1 ? r.center().x - w * 0.5f : r.max.x - w;
    // Whole pixels keep the glyphs sharp.
    pen = std::round(pen);
    const float base = std::round(baseline);
    for (char32_t c : line) {
      const auto& g = font_->glyph(c);
      const glm::vec2 extent = g.atlas_max - g.atlas_min;
      // A glyph without pixels, such as a space, draws nothing but still moves the pen.
      if (extent.x > 0.f && extent.y > 0.f) {
        const float scale = size / static_cast<float>(FontAtlas::kBakeSize);
        Rect q;
        // offset is per pixel of size and points down, so it is subtracted; extent is in baked
        // pixels and needs scale. At size 32, an offset of -0.75 puts the top 24 above the
        // baseline, and 40 atlas pixels become 20 on screen.
        q.min = {pen + g.offset.x * size, base - g.offset.y * size - extent.y * scale};
        q.max = {q.min.x + extent.x * scale, base - g.offset.y * size};
        // The atlas is stored top row first: its top is the smaller v.
        add_quad(q, {g.atlas_min.x / atlas, g.atlas_max.y / atlas},
                 {g.atlas_max.x / atlas, g.atlas_min.y / atlas}, color);
      }
      pen += g.advance * size;
    }
    baseline -= line_h;
  }
}

}  // namespace zx
