#include "platform/physics/capsule_collider.h"

namespace zx {

void CapsuleCollider::describe(Describe<CapsuleCollider>& d) {
  describe_collider(d);
  d.field("center", &CapsuleCollider::center)
      .field("radius", &CapsuleCollider::radius)
      .field("height", &CapsuleCollider::height)
      .field("direction", &CapsuleCollider::direction);
}

ColliderShape CapsuleCollider::shape() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Capsule;
  s.center = center;
  s.radius = radius;
  s.height = height;
  s.axis = direction;
  return s;
}

}  // namespace zx
