/*
 * Each frame refreshes the distance and bearing to the player, then walks and fires while he is
 * seen or stands still while he is not, and last faces along the bearing. lastFacing_ serves as
 * both walking and facing direction.
 */
#include "enemies/rustborn/WalkerAttackMoveController.h"

namespace Rustborn {

void WalkerAttackMoveController::describe(zx::Describe<WalkerAttackMoveController>& d) {
  describe_behaviour(d);
  d.field("stopDistance", &WalkerAttackMoveController::stopDistance)
      .field("lostTime", &WalkerAttackMoveController::lostTime);
}

void WalkerAttackMoveController::update() {
  AI* brain = ai();
  if (!brain) return;
  if (!brain->IsActive()) brain->Activate(true);
  if (!brain->IsReady() || !brain->sight()) return;
  IMovementMotor* m = motor();
  AISight& sight = *brain->sight();
  const float dist = PlayerBearing(sight, lastFacing_);

  if (sight.CanSeePlayer()) {
    lostTime = -1.f;
    if (m) m->SetMovementDirection(dist > stopDistance ? lastFacing_ : glm::vec3(0.f));
    SeekAndFire(sight);
  } else {
    if (m) m->SetMovementDirection(glm::vec3(0.f));
    // Once LoseTrack reports true the frame ends here, and no facing is sent.
    if (LoseTrack(lostTime, lastFacing_)) return;
  }
  if (m) m->SetFacingDirection(lastFacing_);
}

}  // namespace Rustborn
