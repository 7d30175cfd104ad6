#pragma once

#include "enemies/rustborn/MovementMotor.h"
#include "platform/anim/animator.h"

namespace Rustborn {

// Drives a droid's rigid body in each physics step: pushes its velocity toward the movement
// direction × walkingSpeed and spins it about world up toward the facing direction. Runs
// while the motor is enabled and has a body.
class FreeMovementMotor : public MovementMotor {
  ZX_COMPONENT_NAMED(FreeMovementMotor, "Rustborn.FreeMovementMotor")
 public:
  float walkingSpeed = 5.f;
  float walkingSnappyness = 50.f;  // per second: how much of the missing velocity comes each second
  float turningSmoothing = 5.f;    // per second: angular speed (rad/s) per radian still to turn
  // Holds the pace while the body spins at 3 rad/s or faster, so the droid turns on the spot.
  bool stopOnTurning = false;
  zx::Ref<zx::Animator> animator;  // looked up in this object's hierarchy when unset
  // The droid's Rustborn.AI (a component on a child of the droid's root), found by its
  // registered name so that the motor does not depend on the behaviour code.
  zx::Ref<zx::Component> ai;

  static constexpr const char* kAIName = "Rustborn.AI";

  void fixed_update() override;

  bool IsReady();
  zx::Animator* GetAnimator();
  zx::Component* GetAI();

 protected:
  template <class M>
  static void describe_free_motor(zx::Describe<M>& d) {
    describe_motor(d);
    d.template field<float>("walkingSpeed", &FreeMovementMotor::walkingSpeed)
        .template field<float>("walkingSnappyness", &FreeMovementMotor::walkingSnappyness)
        .template field<float>("turningSmoothing", &FreeMovementMotor::turningSmoothing)
        .template field<bool>("stopOnTurning", &FreeMovementMotor::stopOnTurning)
        .template field<zx::Ref<zx::Animator>>("animator", &FreeMovementMotor::animator);
  }
};

// Signed degrees about world up from `from` to `to`, both seen from above; positive turns
// toward +x from +z.
float AngleAroundUp(const glm::vec3& from, const glm::vec3& to);

}  // namespace Rustborn
