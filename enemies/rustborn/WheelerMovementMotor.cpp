/*
 * Spins the wheels by the distance and angle the droid really covered between frames, not by what
 * it was told to do, so a blocked droid's wheels stand still. The pose stored at the end of one
 * update is the base for the next, and start() supplies the first; without it the distance from
 * the origin would count as rolling.
 */
#include "enemies/rustborn/WheelerMovementMotor.h"

#include <cmath>

#include <glm/geometric.hpp>

#include "enemies/rustborn/AI.h"

namespace Rustborn {

void WheelerMovementMotor::describe(zx::Describe<WheelerMovementMotor>& d) {
  describe_free_motor(d);
  d.field("horizontalAxisScale", &WheelerMovementMotor::horizontalAxisScale)
      .field("verticalAxisScale", &WheelerMovementMotor::verticalAxisScale)
      .field("rightWheel", &WheelerMovementMotor::rightWheel)
      .field("leftWheel", &WheelerMovementMotor::leftWheel)
      .field("wheelMoveSpeed", &WheelerMovementMotor::wheelMoveSpeed)
      .field("wheelTurnSpeed", &WheelerMovementMotor::wheelTurnSpeed);
}

void WheelerMovementMotor::start() {
  oldPosition = transform().position();
  oldAngle = transform().euler_angles().y;
}

bool WheelerMovementMotor::DroidReady() {
  const auto* brain = dynamic_cast<AI*>(GetAI());
  // A motor without an AI counts as ready, so it still animates.
  return brain ? brain->IsReady() : true;
}

void WheelerMovementMotor::update() {
  if (!DroidReady()) return;
  const glm::vec3 forward = transform().forward();
  const glm::vec3 moved = transform().position() - oldPosition;
  // Only the part of the move along the facing rolls the wheels; sliding sideways adds nothing.
  const float s = glm::dot(moved, forward);
  const float sign = s < 0.f ? -1.f : 1.f;
  const float yaw = transform().euler_angles().y;
  const float t = yaw - oldAngle;
  const float roll = sign * std::fabs(s) * wheelMoveSpeed;
  // The turn is taken from one wheel and added to the other. Rolling 0.5 forward while yaw grows
  // by 2, with both speeds at 1, gives the right wheel -1.5 and the left 2.5 degrees.
  if (rightWheel) rightWheel->transform().rotate({roll - t * wheelTurnSpeed, 0.f, 0.f});
  if (leftWheel) leftWheel->transform().rotate({roll + t * wheelTurnSpeed, 0.f, 0.f});
  oldAngle = yaw;
  oldPosition = transform().position();
  zx::Animator* a = GetAnimator();
  zx::Rigidbody* body = Body();
  if (a && body) {
    a->set_float("horizontal", body->angular_velocity().y * horizontalAxisScale);
    a->set_float("vertical", glm::length(body->velocity()) * verticalAxisScale);
  }
}

}  // namespace Rustborn
