#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "platform/core/math.h"
#include "platform/scene/describe.h"
#include "platform/ui/rect_transform.h"

namespace zx {

// One corner of a triangle a graphic draws, in screen pixels.
struct UiVertex {
  glm::vec2 position{0.f};
  Color color = Color::white();
};

// A component beside a graphic that reworks the triangles it draws each time its mesh is
// built (every frame the canvas is drawn): recolouring, shadows, gradients. Effects on one
// object run in component order.
class MeshEffect : public Component {
 public:
  // `stream` holds whole triangles, three vertices each.
  virtual void modify_mesh(std::vector<UiVertex>& stream) const = 0;
};

// A rectangle as its triangle stream: six vertices, the top-left, top-right and bottom-right
// corners, then bottom-right, bottom-left and top-left; so positions 0, 1 and 5 are on the
// top edge and 2, 3 and 4 on the bottom one.
std::vector<UiVertex> quad_triangle_stream(const Rect& r, const Color& c);

}  // namespace zx
