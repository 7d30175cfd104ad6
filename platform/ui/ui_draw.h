#pragma once

#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/pixels.h"
#include "platform/ui/image.h"
#include "platform/ui/mesh_effect.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace zx {

class World;

// One thing to draw, in screen pixels from the bottom-left corner. Valid for the frame it
// was built in.
struct UiDrawItem {
  enum class Kind { Image, RawImage, Text };
  Kind kind = Kind::Image;
  const Object* object = nullptr;
  Rect rect;
  Color color = Color::white();  // the graphic's colour tinted by its button's state
  std::string source;            // Image: sprite name; RawImage: texture
  RuntimePixels pixels;          // drawn in place of `source` when set
  Image::Type image_type = Image::Type::Simple;
  Image::FillMethod fill_method = Image::FillMethod::Horizontal;
  int fill_origin = 0;
  bool fill_clockwise = true;
  float fill_amount = 1.f;
  bool crop_to_fill = false;
  std::string text;
  float font_size = 0.f;  // pixels
  Text::Alignment alignment = Text::Alignment::UpperLeft;
  // A picture drawn whole, after its object's mesh effects reworked it; empty when the
  // object has none (the drawer then builds the picture from the fields above).
  std::vector<UiVertex> mesh;
};

// Everything the world's canvases show, bottom first: canvases by sort order, objects in
// hierarchy order (a parent below its children, later siblings above earlier ones). Inactive
// objects, disabled graphics and disabled canvases show nothing.
std::vector<UiDrawItem> build_ui_draw_list(const World& world);

// The part of a picture of `picture` pixels that fills a rectangle of `rect` at the picture's
// own aspect: all of it along one axis, the middle along the other. The whole picture when
// either size is empty.
struct UvRange {
  glm::vec2 min{0.f}, max{1.f};
};
UvRange crop_to_fill_uv(glm::vec2 rect, glm::vec2 picture);

}  // namespace zx
