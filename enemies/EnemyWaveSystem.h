#pragma once

#include <glm/vec3.hpp>

#include "platform/scene/describe.h"

class game_starter;

// The enemy spawner of a battle scene: spawns the waves and keeps the kill book.
class EnemyWaveSystem : public zx::Component {
  ZX_COMPONENT(EnemyWaveSystem)
 public:
  static zx::Ref<EnemyWaveSystem> instance;

  void awake() override { instance = zx::ref_to(*this); }

  zx::Ref<game_starter> StarterScript;
  int TotalEnemiesSpawned = 0;

  // Called by the soldier kit at each counted death and each air-strike kill, and by the
  // sights the first time the player zooms. Virtual so tests can record the calls.
  virtual void EnemyDiedNew(bool isSniperEnemy);
  virtual void ExplosionEffect(glm::vec3 position);
  virtual void ScopePressed();
};
