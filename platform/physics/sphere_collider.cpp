#include "platform/physics/sphere_collider.h"

namespace zx {

void SphereCollider::describe(Describe<SphereCollider>& d) {
  describe_collider(d);
  d.field("center", &SphereCollider::center).field("radius", &SphereCollider::radius);
}

ColliderShape SphereCollider::shape() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Sphere;
  s.center = center;
  s.radius = radius;
  return s;
}

}  // namespace zx
