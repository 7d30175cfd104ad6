#include "battle/InGameGUI.h"

#include "battle/game_starter.h"
#include "enemies/EnemyWaveSystem.h"

bool InGameGUI::agent_arrive_or_not = false;
zx::Ref<InGameGUI> InGameGUI::instance;

void InGameGUI::describe(zx::Describe<InGameGUI>& d) {
  d.static_field("agent_arrive_or_not", &agent_arrive_or_not)
      .static_field("instance", &instance)
      .field("EnemyKill", &InGameGUI::EnemyKill)
      .field("StarterScript", &InGameGUI::StarterScript)
      .field("WaveSystem", &InGameGUI::WaveSystem)
      .field("AirStrikePressed", &InGameGUI::AirStrikePressed)
      .op("PlayHeadShot", &InGameGUI::PlayHeadShot)
      .op("UpdateDeathCounts", &InGameGUI::UpdateDeathCounts);
}

void InGameGUI::PlayHeadShot() {}
void InGameGUI::UpdateDeathCounts() {}
