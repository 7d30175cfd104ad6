#pragma once

#include "platform/physics/collider.h"

namespace zx {

// A box of `size`, centred at `center` in its object's space.
class BoxCollider final : public Collider {
  ZX_COMPONENT(BoxCollider)
 public:
  const glm::vec3& center() const { return center_; }
  void set_center(const glm::vec3& c) { set_shape_field(center_, c); }
  const glm::vec3& size() const { return size_; }
  void set_size(const glm::vec3& s) { set_shape_field(size_, s); }

  ColliderShape shape() const override;

 private:
  glm::vec3 center_{0.f};
  glm::vec3 size_{1.f};
};

}  // namespace zx
