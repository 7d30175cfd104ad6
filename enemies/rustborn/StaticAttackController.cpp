/*
 * Wakes the droid when enabled, then on each update turns the head a little toward the player and
 * asks the weapon to fire. The two halves are independent: a head that is missing or held back by
 * its arc does not stop the firing test.
 */
#include "enemies/rustborn/StaticAttackController.h"

#include <cmath>

#include <glm/geometric.hpp>

#include "platform/core/math.h"
#include "platform/core/world.h"

namespace Rustborn {

namespace {

// The usual angle between two rotations: 2 acos |dot|, in degrees.
float QuatAngle(const glm::quat& a, const glm::quat& b) {
  // Rounding can push the dot product just above 1, where acos gives NaN. The absolute value makes
  // q and -q, which are the same rotation, count as 0 degrees apart.
  const float dot = std::min(1.f, std::fabs(glm::dot(a, b)));
  return glm::degrees(2.f * std::acos(dot));
}

}  // namespace

void StaticAttackController::describe(zx::Describe<StaticAttackController>& d) {
  describe_behaviour(d);
  d.field("lockVerticalRotation", &StaticAttackController::lockVerticalRotation)
      .field("rotationSpeed", &StaticAttackController::rotationSpeed)
      .field("rotationAngle", &StaticAttackController::rotationAngle)
      .field("head", &StaticAttackController::head);
}

void StaticAttackController::on_enable() {
  if (AI* brain = ai()) brain->Activate(true);
}

void StaticAttackController::update() {
  AI* brain = ai();
  if (!brain || !brain->IsReady() || !brain->sight()) return;
  AISight& sight = *brain->sight();
  if (head) {
    zx::Transform& h = head->transform();
    const glm::vec3 aim =
        lockVerticalRotation ? sight.playerDirectionHorizontal() : sight.playerDirection();
    const glm::vec3 forward = h.forward();
    // A share of the remaining gap, so the turn slows as it closes: speed 1 and a 0.02 s frame
    // cover 2%. The clamp keeps a long frame from overshooting.
    const float k = zx::clamp01(world().time().delta_time() * rotationSpeed);
    const glm::vec3 next = forward + (aim - forward) * k;
    // No direction to look along (the player at the turret's centre): keep the old one.
    if (glm::dot(next, next) > 1e-12f) {
      const glm::quat wanted = zx::look_rotation(next, zx::kUp, h.rotation());
      const zx::Object* body = character();
      const glm::quat own = body ? body->transform().rotation() : transform().rotation();
      // With a rotationAngle of 90, a rotation 45 degrees or more off the body is dropped whole,
      // and the head stays where it was instead of moving up to the limit.
      if (QuatAngle(own, wanted) < rotationAngle * 0.5f) h.set_rotation(wanted);
    }
  }
  if (IWeapon* w = weapon(); w && w->IsInRange(sight.player)) w->Fire();
}

}  // namespace Rustborn
