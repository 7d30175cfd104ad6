#include "enemies/rustborn/FreeMovementMotor.h"

#include <algorithm>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "platform/core/math.h"
#include "platform/core/world.h"

namespace Rustborn {

namespace {

// A rate per second as the share of the gap closed in one step of `dt`. Never more than the
// whole gap: beyond it the body overshoots and, past twice, swings ever wider.
float StepRate(float perSecond, float dt) {
  return dt > 0.f ? std::min(perSecond, 1.f / dt) : 0.f;
}

}  // namespace

float AngleAroundUp(const glm::vec3& from, const glm::vec3& to) {
  return zx::signed_angle({from.x, 0.f, from.z}, {to.x, 0.f, to.z}, zx::kUp);
}

void FreeMovementMotor::describe(zx::Describe<FreeMovementMotor>& d) {
  describe_free_motor(d);
}

bool FreeMovementMotor::IsReady() {
  return active_and_enabled() && Body() != nullptr;
}

zx::Animator* FreeMovementMotor::GetAnimator() {
  if (!animator)
    if (auto* a = object().get_component_in_children<zx::Animator>(true)) animator = zx::ref_to(*a);
  return animator.get();
}

zx::Component* FreeMovementMotor::GetAI() {
  if (!ai)
    object().visit_tree(true, [this](zx::Object& o) {
      if (zx::Component* c = o.get_component(kAIName)) ai = c->ref();
      return !ai;
    });
  return ai.get();
}

void FreeMovementMotor::fixed_update() {
  zx::Rigidbody* body = Body();
  if (!body) return;
  const float dt = world().time().fixed_delta_time();

  glm::vec3 change = movementDirection * walkingSpeed - body->velocity();
  if (body->use_gravity()) change.y = 0.f;  // gravity owns the vertical
  const glm::vec3 spin = body->angular_velocity();
  const bool turningHard = stopOnTurning && glm::dot(spin, spin) >= 9.f;
  if (!turningHard)
    body->add_force(change * StepRate(walkingSnappyness, dt), zx::ForceMode::Acceleration);

  const glm::vec3 face = facingDirection != glm::vec3(0.f) ? facingDirection : movementDirection;
  if (face == glm::vec3(0.f)) {
    body->set_angular_velocity(glm::vec3(0.f));
    return;
  }
  const float angle = glm::radians(AngleAroundUp(transform().forward(), face));
  body->set_angular_velocity(zx::kUp * angle * StepRate(turningSmoothing, dt));
}

}  // namespace Rustborn
