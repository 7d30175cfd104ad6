/*
 * Finds the rigid body on the motor's own object and keeps it, searching again only while the
 * reference is empty.
 */
#include "enemies/rustborn/MovementMotor.h"

#include "platform/core/object.h"

namespace Rustborn {

void MovementMotor::describe(zx::Describe<MovementMotor>& d) {
  describe_motor(d);
}

zx::Rigidbody* MovementMotor::Body() {
  if (!rigidbody)
    if (auto* body = object().get_component<zx::Rigidbody>()) rigidbody = zx::ref_to(*body);
  return rigidbody.get();
}

}  // namespace Rustborn
