/*
 * Exposes a capsule's fields through setters that notify physics, and copies them into a shape
 * description. The fields pass through unclamped, so a height below the diameter reaches the shape
 * as stored.
 */
#include "platform/physics/capsule_collider.h"

namespace zx {

void CapsuleCollider::describe(Describe<CapsuleCollider>& d) {
  describe_collider(d);
  d.field("center", &CapsuleCollider::center, &CapsuleCollider::set_center)
      .field("radius", &CapsuleCollider::radius, &CapsuleCollider::set_radius)
      .field("height", &CapsuleCollider::height, &CapsuleCollider::set_height)
      .field("direction", &CapsuleCollider::direction, &CapsuleCollider::set_direction);
}

ColliderShape CapsuleCollider::shape() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Capsule;
  s.center = center_;
  s.radius = radius_;
  s.height = height_;
  s.axis = direction_;
  return s;
}

}  // namespace zx
