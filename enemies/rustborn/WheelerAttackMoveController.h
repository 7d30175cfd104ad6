#pragma once

#include <glm/vec3.hpp>

#include "enemies/rustborn/AIBehaviour.h"

namespace Rustborn {

// A wheeled droid's attack: drives at the player until he is within targetDistanceMin, then
// stands, turns its gun and fires until he is beyond targetDistanceMax; gives way when he
// runs straight at it, and gives up 3 s after losing sight of him.
class WheelerAttackMoveController : public AIBehaviour {
  ZX_COMPONENT_NAMED(WheelerAttackMoveController, "Rustborn.WheelerAttackMoveController")
 public:
  static constexpr float kNoticeDelay = 0.8f;
  static constexpr float kHeadOnAngle = 160.f;
  static constexpr float kGiveWaySpeed = 0.6f;

  float targetDistanceFront = 2.5f;
  float targetDistanceBack = 1.f;
  float targetDistanceMin = 2.f;
  float targetDistanceMax = 3.f;
  bool inRange = false;
  float noticeTime = -0.7f;
  float lostTime = -1.f;

  void update() override;

 private:
  glm::vec3 lastFacing_{0.f, 0.f, 1.f};
};

}  // namespace Rustborn
