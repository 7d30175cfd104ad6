/*
 * After a short pause on noticing the player, the droid switches between closing in and standing
 * to fire, with inRange remembering which of the two it is doing. The bearing taken at the start
 * of a frame is the driving direction and, at the end, the facing. While in range it seeks and
 * fires without asking whether the player is seen, and lostTime is left alone.
 */
#include "enemies/rustborn/WheelerAttackMoveController.h"

#include <glm/geometric.hpp>

#include "platform/core/math.h"
#include "platform/core/world.h"

namespace Rustborn {

void WheelerAttackMoveController::describe(zx::Describe<WheelerAttackMoveController>& d) {
  describe_behaviour(d);
  d.field("targetDistanceFront", &WheelerAttackMoveController::targetDistanceFront)
      .field("targetDistanceBack", &WheelerAttackMoveController::targetDistanceBack)
      .field("targetDistanceMin", &WheelerAttackMoveController::targetDistanceMin)
      .field("targetDistanceMax", &WheelerAttackMoveController::targetDistanceMax)
      .field("inRange", &WheelerAttackMoveController::inRange)
      .field("noticeTime", &WheelerAttackMoveController::noticeTime)
      .field("lostTime", &WheelerAttackMoveController::lostTime);
}

void WheelerAttackMoveController::update() {
  AI* brain = ai();
  if (!brain) return;
  if (!brain->IsActive()) brain->Activate(true);
  if (!brain->IsReady() || !brain->sight()) return;
  IMovementMotor* m = motor();
  const auto now = static_cast<float>(world().time().time());
  // With a noticeTime of 10 the droid stands still until 10.8.
  if (now < noticeTime + kNoticeDelay) {
    if (m) m->SetMovementDirection(glm::vec3(0.f));
    return;
  }
  AISight& sight = *brain->sight();
  const float dist = PlayerBearing(sight, lastFacing_);
  const glm::vec3 u = lastFacing_;
  const glm::vec3 v = sight.playerVelocity();

  // Between the two distances the old state holds, which stops flickering at a single border. With
  // limits 2 and 3, a player at 2.5 is fired at if he came from 1.9 but driven at if he came from
  // 3.1.
  if (inRange && dist > targetDistanceMax)
    inRange = false;
  else if (!inRange && dist < targetDistanceMin)
    inRange = true;

  if (inRange) {
    const float speed = glm::length(v);
    // u points at the player, so more than 160 degrees between it and his velocity means he is
    // heading within 20 degrees of straight at the droid. It then backs off along his own course
    // at 0.6. The speed test also guards the division.
    const bool headOn = speed > 1e-6f && zx::angle_between(u, v) > kHeadOnAngle;
    if (m) m->SetMovementDirection(headOn ? v / speed * kGiveWaySpeed : glm::vec3(0.f));
    SeekAndFire(sight);
  } else if (sight.CanSeePlayer()) {
    if (m) m->SetMovementDirection(u);
    lostTime = -1.f;
  } else if (LoseTrack(lostTime, u)) {
    return;
  }
  if (m) m->SetFacingDirection(u);
}

}  // namespace Rustborn
