/*
 * Exposes the sphere's centre and radius beside the common collider fields, and hands both on
 * unscaled, as scale is applied where the shape is used.
 */
#include "platform/physics/sphere_collider.h"

namespace zx {

void SphereCollider::describe(Describe<SphereCollider>& d) {
  describe_collider(d);
  d.field("center", &SphereCollider::center, &SphereCollider::set_center)
      .field("radius", &SphereCollider::radius, &SphereCollider::set_radius);
}

ColliderShape SphereCollider::shape() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Sphere;
  s.center = center_;
  s.radius = radius_;
  return s;
}

}  // namespace zx
