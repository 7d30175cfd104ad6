#pragma once

#include <glm/vec3.hpp>

#include "enemies/rustborn/IMovementMotor.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/describe.h"

namespace Rustborn {

// Base of the droid motors: holds what the controllers asked for. It moves nothing itself;
// the motor kinds read the directions in their physics step.
class MovementMotor : public zx::Component, public IMovementMotor {
  ZX_COMPONENT_NAMED(MovementMotor, "Rustborn.MovementMotor")
 public:
  glm::vec3 movementDirection{0.f};
  glm::vec3 movementTarget{0.f};
  glm::vec3 facingDirection{0.f};
  zx::Ref<zx::Rigidbody> rigidbody;  // the droid's body; looked up on this object when unset

  glm::vec3 GetMovementDirection() const override { return movementDirection; }
  void SetMovementDirection(const glm::vec3& d) override { movementDirection = d; }
  glm::vec3 GetMovementTarget() const override { return movementTarget; }
  void SetMovementTarget(const glm::vec3& t) override { movementTarget = t; }
  glm::vec3 GetFacingDirection() const override { return facingDirection; }
  void SetFacingDirection(const glm::vec3& d) override { facingDirection = d; }

  zx::Rigidbody* Body();

 protected:
  template <class M>
  static void describe_motor(zx::Describe<M>& d) {
    d.template field<glm::vec3>("movementDirection", &MovementMotor::movementDirection)
        .template field<glm::vec3>("movementTarget", &MovementMotor::movementTarget)
        .template field<glm::vec3>("facingDirection", &MovementMotor::facingDirection)
        .template field<zx::Ref<zx::Rigidbody>>("rigidbody", &MovementMotor::rigidbody);
  }
};

}  // namespace Rustborn
