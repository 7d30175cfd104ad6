/*
 * Adds the limit switch and two angles to a joint's common fields. The angles are passed on even
 * with limits off, when build_joint() leaves them unused.
 */
#include "platform/physics/hinge_joint.h"

#include "platform/physics/rigidbody.h"

namespace zx {

void HingeJoint::describe(Describe<HingeJoint>& d) {
  describe_joint(d);
  d.field("use_limits", &HingeJoint::use_limits)
      .field("min_angle", &HingeJoint::min_angle)
      .field("max_angle", &HingeJoint::max_angle);
}

JointSettings HingeJoint::settings() const {
  JointSettings s = common_settings(JointSettings::Kind::Hinge);
  s.use_limits = use_limits;
  s.low = min_angle;
  s.high = max_angle;
  return s;
}

}  // namespace zx
