#pragma once

#include <vector>

#include "platform/scene/describe.h"

// The level starter of a battle scene: places the player and hands out spawning points.
class game_starter : public zx::Component {
  ZX_COMPONENT(game_starter)
 public:
  // Spawning points of the chosen environment; each may carry a route (WaypointGroup) below it.
  std::vector<zx::Ref<zx::Object>> SpawningPoints;

  // Called by the soldier kit when a companion dies. Virtual so tests can record it.
  virtual void CompanionDiedTdm();
};
