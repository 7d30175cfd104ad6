#pragma once

// Plain records that battle scenes fill in their content files.

#include <vector>

#include "platform/scene/describe.h"

// One battle environment of a battle scene: where everything spawns.
struct Env {
  std::vector<zx::Ref<zx::Object>> SpawiningPoints;
  std::vector<zx::Ref<zx::Object>> SniperSpawningPoints;
  std::vector<zx::Ref<zx::Object>> SpawiningPointsPlayerTdm;
  std::vector<zx::Ref<zx::Object>> SpawningPointsEnemyTdm;
  std::vector<zx::Ref<zx::Object>> SpawningPointsSniperEnemyTdm;
  std::vector<zx::Ref<zx::Object>> ExploisionBarrelSpawningPoints;
  bool ifScniperAllowed = false;

  static void describe_record(zx::Describe<Env>& d) {
    d.field("SpawiningPoints", &Env::SpawiningPoints)
        .field("SniperSpawningPoints", &Env::SniperSpawningPoints)
        .field("SpawiningPointsPlayerTdm", &Env::SpawiningPointsPlayerTdm)
        .field("SpawningPointsEnemyTdm", &Env::SpawningPointsEnemyTdm)
        .field("SpawningPointsSniperEnemyTdm", &Env::SpawningPointsSniperEnemyTdm)
        .field("ExploisionBarrelSpawningPoints", &Env::ExploisionBarrelSpawningPoints)
        .field("ifScniperAllowed", &Env::ifScniperAllowed);
  }
};

// A fixed placement of one level.
struct InitialPositions {
  zx::Ref<zx::Object> player;
  std::vector<zx::Ref<zx::Object>> EnemyPoints;

  static void describe_record(zx::Describe<InitialPositions>& d) {
    d.field("player", &InitialPositions::player).field("EnemyPoints", &InitialPositions::EnemyPoints);
  }
};

// One wave of a level.
struct Waves {
  int NumOfEnemiesInWave = 0;
  int NumOfSniperEnemies = 0;

  static void describe_record(zx::Describe<Waves>& d) {
    d.field("NumOfEnemiesInWave", &Waves::NumOfEnemiesInWave)
        .field("NumOfSniperEnemies", &Waves::NumOfSniperEnemies);
  }
};

// The wave plan of one level.
struct LEVELS {
  std::vector<Waves> NumOfWaves;

  static void describe_record(zx::Describe<LEVELS>& d) { d.field("NumOfWaves", &LEVELS::NumOfWaves); }
};
