#pragma once

#include "platform/physics/collider.h"

namespace zx {

// A sphere; the largest axis of its object's scale scales the radius.
class SphereCollider final : public Collider {
  ZX_COMPONENT(SphereCollider)
 public:
  glm::vec3 center{0.f};
  float radius = 0.5f;

  ColliderShape shape() const override;
};

}  // namespace zx
