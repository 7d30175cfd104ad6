/*
 * Names a box's fields for description, writing through setters that notify physics, and packs
 * them into a fresh ColliderShape.
 */
#include "platform/physics/box_collider.h"

namespace zx {

void BoxCollider::describe(Describe<BoxCollider>& d) {
  describe_collider(d);
  d.field("center", &BoxCollider::center, &BoxCollider::set_center)
      .field("size", &BoxCollider::size, &BoxCollider::set_size);
}

ColliderShape BoxCollider::shape() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Box;
  s.center = center_;
  s.size = size_;
  return s;
}

}  // namespace zx
