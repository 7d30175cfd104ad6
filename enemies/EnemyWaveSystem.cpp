#include "enemies/EnemyWaveSystem.h"

#include "battle/game_starter.h"

zx::Ref<EnemyWaveSystem> EnemyWaveSystem::instance;

void EnemyWaveSystem::describe(zx::Describe<EnemyWaveSystem>& d) {
  d.static_field("instance", &instance)
      .field("StarterScript", &EnemyWaveSystem::StarterScript)
      .field("TotalEnemiesSpawned", &EnemyWaveSystem::TotalEnemiesSpawned)
      .op("EnemyDiedNew", &EnemyWaveSystem::EnemyDiedNew)
      .op("ScopePressed", &EnemyWaveSystem::ScopePressed);
}

void EnemyWaveSystem::EnemyDiedNew(bool) {}
void EnemyWaveSystem::ExplosionEffect(glm::vec3) {}
void EnemyWaveSystem::ScopePressed() {}
