/*
 * Steers a droid toward the player and fires, once per frame. It wakes the brain first, then goes
 * no further until that is ready and has a sight.
 */
#include "enemies/rustborn/HoverAttackMoveController.h"

#include <glm/geometric.hpp>

namespace Rustborn {

void HoverAttackMoveController::describe(zx::Describe<HoverAttackMoveController>& d) {
  describe_behaviour(d);
  d.field("targetDistanceMin", &HoverAttackMoveController::targetDistanceMin);
}

void HoverAttackMoveController::update() {
  AI* brain = ai();
  if (!brain) return;
  if (!brain->IsActive()) brain->Activate(true);
  if (!brain->IsReady() || !brain->sight()) return;
  const glm::vec3 d = brain->sight()->GetPlayerNearestDirection(kStandOff);
  if (IMovementMotor* m = motor()) {
    // Each frame spent this close scales the motor's stored direction again, so a length of 1
    // becomes 0.1, then 0.01.
    if (glm::length(d) < targetDistanceMin)
      m->SetMovementDirection(m->GetMovementDirection() * 0.1f);
    else
      m->SetMovementDirection(glm::normalize(d));
  }
  if (IWeapon* w = weapon(); w && w->IsInRange(brain->sight()->player)) w->Fire();
}

}  // namespace Rustborn
