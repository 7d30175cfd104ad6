/*
 * Computes a walking bob: while the player moves on the ground, the distance covered advances a
 * phase that shapes camPosAnim and camAngleAnim, and otherwise both ease back to zero.
 */
#include "player/CamAndWeapAnims.h"

#include <cmath>

#include "platform/core/world.h"
#include "platform/physics/rigidbody.h"
#include "player/FPSRigidBodyWalker.h"

void CamAndWeapAnims::describe(zx::Describe<CamAndWeapAnims>& d) {
  d.field("playerObj", &CamAndWeapAnims::playerObj)
      .field("bobCyclesPerUnit", &CamAndWeapAnims::bobCyclesPerUnit)
      .field("returnSpeed", &CamAndWeapAnims::returnSpeed)
      .field("camPosAnim", &CamAndWeapAnims::camPosAnim)
      .field("camAngleAnim", &CamAndWeapAnims::camAngleAnim);
}

void CamAndWeapAnims::awake() {
  if (!playerObj) playerObj = transform().root()->object().ref();
}

void CamAndWeapAnims::update() {
  const float dt = world().time().delta_time();
  const FPSRigidBodyWalker* walker =
      playerObj ? playerObj->get_component<FPSRigidBodyWalker>() : nullptr;
  const zx::Rigidbody* body = playerObj ? playerObj->get_component<zx::Rigidbody>() : nullptr;
  if (!walker || !body || !walker->moving || !walker->grounded) {
    // Closes a fraction of the gap each frame: a returnSpeed of 5 at 0.02 s removes a tenth.
    camPosAnim = zx::lerp(camPosAnim, glm::vec3(0.f), returnSpeed * dt);
    camAngleAnim = zx::lerp(camAngleAnim, glm::vec3(0.f), returnSpeed * dt);
    return;
  }
  const glm::vec3 v = body->velocity();
  const float speed = std::sqrt(v.x * v.x + v.z * v.z);
  // Advances by horizontal distance, not time: 4 units a second at 0.25 cycles per unit gives one
  // cycle a second. Wrapping at a full turn keeps the phase small.
  phase_ = std::fmod(phase_ + speed * dt * bobCyclesPerUnit * 6.2831853f, 6.2831853f);
  // Two steps per cycle: sideways sway once, up-down twice.
  camPosAnim = glm::vec3(std::sin(phase_), -std::abs(std::cos(phase_)), 0.f);
  camAngleAnim = glm::vec3(std::sin(phase_) * 0.5f, std::abs(std::cos(phase_)), std::sin(phase_));
}
