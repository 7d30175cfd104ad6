#pragma once

#include "platform/physics/collider.h"

namespace zx {

// A sphere; the largest axis of its object's scale scales the radius.
class SphereCollider final : public Collider {
  ZX_COMPONENT(SphereCollider)
 public:
  const glm::vec3& center() const { return center_; }
  void set_center(const glm::vec3& c) { set_shape_field(center_, c); }
  float radius() const { return radius_; }
  void set_radius(float r) { set_shape_field(radius_, r); }

  ColliderShape shape() const override;

 private:
  glm::vec3 center_{0.f};
  float radius_ = 0.5f;
};

}  // namespace zx
