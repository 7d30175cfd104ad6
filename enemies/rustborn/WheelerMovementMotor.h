#pragma once

#include <glm/vec3.hpp>

#include "enemies/rustborn/FreeMovementMotor.h"

namespace Rustborn {

// The wheeled droid's motor: drives like the free motor and turns its wheels by how far the
// droid rolled and turned since the last frame; tells the animator its spin and speed.
class WheelerMovementMotor : public FreeMovementMotor {
  ZX_COMPONENT_NAMED(WheelerMovementMotor, "Rustborn.WheelerMovementMotor")
 public:
  float horizontalAxisScale = 0.15f;
  float verticalAxisScale = 0.33f;
  zx::Ref<zx::Object> rightWheel;
  zx::Ref<zx::Object> leftWheel;
  float wheelMoveSpeed = 1.f;
  float wheelTurnSpeed = 1.f;
  glm::vec3 oldPosition{0.f};
  float oldAngle = 0.f;

  void start() override;
  void update() override;

 private:
  bool DroidReady();
};

}  // namespace Rustborn
