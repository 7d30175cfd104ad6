#include "platform/physics/box_collider.h"

namespace zx {

void BoxCollider::describe(Describe<BoxCollider>& d) {
  describe_collider(d);
  d.field("center", &BoxCollider::center).field("size", &BoxCollider::size);
}

ColliderShape BoxCollider::shape() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Box;
  s.center = center;
  s.size = size;
  return s;
}

}  // namespace zx
