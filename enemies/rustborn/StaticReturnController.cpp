/*
 * Switches the droid off when enabled, then eases the head back to the rotation it had at awake,
 * by a share of the remaining gap each frame.
 */
#include "enemies/rustborn/StaticReturnController.h"

#include <glm/gtc/quaternion.hpp>

#include "platform/core/math.h"
#include "platform/core/world.h"

namespace Rustborn {

void StaticReturnController::describe(zx::Describe<StaticReturnController>& d) {
  describe_behaviour(d);
  d.field("rotationSpeed", &StaticReturnController::rotationSpeed)
      .field("head", &StaticReturnController::head);
}

void StaticReturnController::awake() {
  // Kept relative to the parent, so the rest pose follows a body that has turned since.
  if (head) defaultRotation = head->transform().local_rotation();
}

void StaticReturnController::on_enable() {
  if (AI* brain = ai()) brain->Activate(false);
}

void StaticReturnController::update() {
  if (!head) return;
  zx::Transform& h = head->transform();
  // glm::lerp takes only shares from 0 to 1, hence the clamp.
  const float t = zx::clamp01(world().time().delta_time() * rotationSpeed);
  h.set_local_rotation(glm::normalize(glm::lerp(h.local_rotation(), defaultRotation, t)));
}

}  // namespace Rustborn
