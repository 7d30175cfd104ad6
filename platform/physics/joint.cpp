/*
 * Connects a joint component to the physics service: enabling registers it, disabling or
 * destruction drops its constraint, and settings_changed() queues a comparison for the next sync.
 */
#include "platform/physics/joint.h"

#include "platform/core/world.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_entries.h"
#include "platform/physics/rigidbody.h"

namespace zx {

Joint::~Joint() {
  if (entry_)
    if (Physics* p = world().service<Physics>()) p->joint_gone(*this);
}

void Joint::on_enable() {
  if (Physics* p = world().service<Physics>()) p->joint_enabled(*this);
}

void Joint::on_disable() {
  if (entry_)
    if (Physics* p = world().service<Physics>()) p->joint_gone(*this);
}

void Joint::settings_changed() {
  if (entry_)
    if (Physics* p = world().service<Physics>()) p->joint_changed(*entry_);
}

JointSettings Joint::common_settings(JointSettings::Kind kind) const {
  JointSettings s;
  s.kind = kind;
  // Null when the reference is empty, which build_joint() takes as a joint to the world.
  s.connected = connected_body.get();
  s.anchor = anchor;
  s.axis = axis;
  s.enable_collision = enable_collision;
  return s;
}

}  // namespace zx
