#include "enemies/rustborn/WalkerAttackMoveController.h"

#include <glm/geometric.hpp>

#include "platform/core/world.h"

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
  const auto now = static_cast<float>(world().time().time());
  AISight& sight = *brain->sight();
  const glm::vec3 h = sight.playerDirectionHorizontal();
  const float dist = glm::length(h);
  // The player right on top of the droid gives no direction: keep facing the old one.
  if (dist > 1e-6f) lastFacing_ = h / dist;

  if (sight.CanSeePlayer()) {
    lostTime = -1.f;
    if (m) m->SetMovementDirection(dist > stopDistance ? lastFacing_ : glm::vec3(0.f));
    if (IWeapon* w = weapon()) {
      w->Seek(sight.player);
      if (w->IsInRange(sight.player)) w->Fire();
    }
  } else {
    if (m) m->SetMovementDirection(glm::vec3(0.f));
    if (lostTime < 0.f) lostTime = now;
    if (now - lostTime > kGiveUpAfter) {
      lostTime = -1.f;
      brain->OnLostTrack();
      return;
    }
  }
  if (m) m->SetFacingDirection(lastFacing_);
}

}  // namespace Rustborn
