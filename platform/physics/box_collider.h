#pragma once

#include "platform/physics/collider.h"

namespace zx {

// A box of `size`, centred at `center` in its object's space.
class BoxCollider final : public Collider {
  ZX_COMPONENT(BoxCollider)
 public:
  glm::vec3 center{0.f};
  glm::vec3 size{1.f};

  ColliderShape shape() const override;
};

}  // namespace zx
