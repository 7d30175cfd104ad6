#pragma once

#include "platform/physics/joint.h"

namespace zx {

// A ball joint for ragdoll shoulders, hips and necks: twists about `axis` up to twist_limit
// either way, swings toward `swing_axis` up to swing1_limit and toward the third axis
// (axis x swing_axis) up to swing2_limit, all in degrees.
class ConeTwistJoint final : public Joint {
  ZX_COMPONENT(ConeTwistJoint)
 public:
  glm::vec3 swing_axis{0.f, 1.f, 0.f};
  float swing1_limit = 45.f;
  float swing2_limit = 45.f;
  float twist_limit = 20.f;

  JointSettings settings() const override;
};

}  // namespace zx
