#pragma once

#include "platform/physics/joint.h"

namespace zx {

// Turns about `axis` only (knees, elbows, doors); with limits, between min and max degrees.
class HingeJoint final : public Joint {
  ZX_COMPONENT(HingeJoint)
 public:
  bool use_limits = false;
  float min_angle = -45.f;
  float max_angle = 45.f;

  JointSettings settings() const override;
};

}  // namespace zx
