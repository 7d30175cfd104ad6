#pragma once

#include <glm/glm.hpp>

#include "platform/scene/describe.h"
#include "platform/ui/rect_transform.h"

namespace zx {

// The root of a screen of UI, laid out at a reference resolution and scaled to the screen.
// The scale blends, in log space, the width ratio (match 0) with the height ratio (match 1),
// so a phone that is wider or taller than the reference keeps the chosen side's proportions.
// Canvases draw in sort_order (higher on top; equal orders in creation order). A canvas
// inside another canvas is laid out and drawn as part of it.
class Canvas final : public Component {
  ZX_COMPONENT(Canvas)
 public:
  glm::vec2 reference_resolution{1280.f, 720.f};
  float match_width_or_height = 0.f;
  int sort_order = 0;

  // The screen in pixels, from the UI event service (1280x720 when there is none).
  glm::vec2 screen_size() const;
  float scale_factor() const;
  // The whole screen in canvas units, mapped to pixels.
  UiSpace space() const;
  // No canvas above it.
  bool is_root() const;
};

// The screen size a world's canvases lay out against.
glm::vec2 ui_screen_size(const World& world);

}  // namespace zx
