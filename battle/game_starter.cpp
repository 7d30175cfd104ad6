#include "battle/game_starter.h"

void game_starter::describe(zx::Describe<game_starter>& d) {
  d.field("SpawningPoints", &game_starter::SpawningPoints)
      .field("SniperSpawningPoints", &game_starter::SniperSpawningPoints)
      .field("SpawningPointsPlayersTdm", &game_starter::SpawningPointsPlayersTdm)
      .field("SpawningPointsEnemyTdm", &game_starter::SpawningPointsEnemyTdm)
      .field("SpawningPointsSniperEnemyTdm", &game_starter::SpawningPointsSniperEnemyTdm)
      .field("ExploisionBarrelSpawningPoints", &game_starter::ExploisionBarrelSpawningPoints)
      .field("SnipersAllowed", &game_starter::SnipersAllowed)
      .field("ZoomTut", &game_starter::ZoomTut)
      .op("CompanionDiedTdm", &game_starter::CompanionDiedTdm);
}

void game_starter::CompanionDiedTdm() {}
