#pragma once

#include "platform/physics/collider.h"

namespace zx {

// A capsule along one axis of its object (0 x, 1 y, 2 z). `height` runs end to end, caps
// included, and never counts less than the diameter.
class CapsuleCollider final : public Collider {
  ZX_COMPONENT(CapsuleCollider)
 public:
  const glm::vec3& center() const { return center_; }
  void set_center(const glm::vec3& c) { set_shape_field(center_, c); }
  float radius() const { return radius_; }
  void set_radius(float r) { set_shape_field(radius_, r); }
  float height() const { return height_; }
  void set_height(float h) { set_shape_field(height_, h); }
  int direction() const { return direction_; }
  void set_direction(int axis) { set_shape_field(direction_, axis); }

  ColliderShape shape() const override;

 private:
  glm::vec3 center_{0.f};
  float radius_ = 0.5f;
  float height_ = 2.f;
  int direction_ = 1;
};

}  // namespace zx
