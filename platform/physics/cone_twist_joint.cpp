/*
 * Adds the swing axis and three limits to a joint's common fields, both for description and for
 * the settings the physics world builds from.
 */
#include "platform/physics/cone_twist_joint.h"

#include "platform/physics/rigidbody.h"

namespace zx {

void ConeTwistJoint::describe(Describe<ConeTwistJoint>& d) {
  describe_joint(d);
  d.field("swing_axis", &ConeTwistJoint::swing_axis)
      .field("swing1_limit", &ConeTwistJoint::swing1_limit)
      .field("swing2_limit", &ConeTwistJoint::swing2_limit)
      .field("twist_limit", &ConeTwistJoint::twist_limit);
}

JointSettings ConeTwistJoint::settings() const {
  JointSettings s = common_settings(JointSettings::Kind::ConeTwist);
  s.swing_axis = swing_axis;
  // build_joint() applies the three angles whatever this flag says.
  s.use_limits = true;
  s.swing1 = swing1_limit;
  s.swing2 = swing2_limit;
  s.twist = twist_limit;
  return s;
}

}  // namespace zx
