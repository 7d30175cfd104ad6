#pragma once

#include "platform/physics/collider.h"

namespace zx {

// A capsule along one axis of its object (0 x, 1 y, 2 z). `height` runs end to end, caps
// included, and never counts less than the diameter.
class CapsuleCollider final : public Collider {
  ZX_COMPONENT(CapsuleCollider)
 public:
  glm::vec3 center{0.f};
  float radius = 0.5f;
  float height = 2.f;
  int direction = 1;

  ColliderShape shape() const override;
};

}  // namespace zx
