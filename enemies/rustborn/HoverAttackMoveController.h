#pragma once

#include "enemies/rustborn/AIBehaviour.h"

namespace Rustborn {

// A hovering droid's attack: flies to a point just short of the player and fires when he is
// in the weapon's cone. Near its point it drifts on at a tenth of its last movement.
class HoverAttackMoveController : public AIBehaviour {
  ZX_COMPONENT_NAMED(HoverAttackMoveController, "Rustborn.HoverAttackMoveController")
 public:
  static constexpr float kStandOff = 0.5f;  // how far short of the player the point lies

  float targetDistanceMin = 0.3f;

  void update() override;
};

}  // namespace Rustborn
