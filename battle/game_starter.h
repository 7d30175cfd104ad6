#pragma once

#include <vector>

#include "platform/scene/describe.h"

// The level starter of a battle scene: places the player and hands out spawning points.
class game_starter : public zx::Component {
  ZX_COMPONENT(game_starter)
 public:
  // Spawning points of the chosen environment; each may carry a route (WaypointGroup) below it.
  std::vector<zx::Ref<zx::Object>> SpawningPoints;
  std::vector<zx::Ref<zx::Object>> SniperSpawningPoints;
  std::vector<zx::Ref<zx::Object>> SpawningPointsPlayersTdm;
  std::vector<zx::Ref<zx::Object>> SpawningPointsEnemyTdm;
  std::vector<zx::Ref<zx::Object>> SpawningPointsSniperEnemyTdm;
  std::vector<zx::Ref<zx::Object>> ExploisionBarrelSpawningPoints;
  bool SnipersAllowed = false;
  zx::Ref<zx::Object> ZoomTut;

  // Called by the soldier kit when a companion dies. Virtual so tests can record it.
  virtual void CompanionDiedTdm();
};
