#pragma once

#include <glm/vec3.hpp>

#include "enemies/rustborn/AIBehaviour.h"

namespace Rustborn {

// A walking droid's attack: walks at the player while it sees him, stops within
// stopDistance, and fires whenever he is in its weapon's range; gives up 3 s after losing
// sight of him, standing where it lost him.
class WalkerAttackMoveController : public AIBehaviour {
  ZX_COMPONENT_NAMED(WalkerAttackMoveController, "Rustborn.WalkerAttackMoveController")
 public:
  float stopDistance = 3.f;
  float lostTime = -1.f;

  void update() override;

 private:
  glm::vec3 lastFacing_{0.f, 0.f, 1.f};
};

}  // namespace Rustborn
