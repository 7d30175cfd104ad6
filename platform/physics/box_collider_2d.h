#pragma once

#include <glm/glm.hpp>

#include "platform/scene/describe.h"

namespace zx {

// A rectangle in its object's x/y plane, for screen-space checks that need no physics world:
// `offset` and `size` are in the object's space; its transform (turn about z and scale
// included) places it in the world's x/y plane.
class BoxCollider2D final : public Component {
  ZX_COMPONENT(BoxCollider2D)
 public:
  glm::vec2 offset{0.f};
  glm::vec2 size{1.f};

  // Corners in world x/y, counter-clockwise.
  void corners(glm::vec2 (&out)[4]) const;
};

struct RectDistance {
  float distance = 0.f;  // gap between the edges; when overlapped, minus the depth
  bool is_overlapped = false;
};

RectDistance distance(const BoxCollider2D& a, const BoxCollider2D& b);

}  // namespace zx
