#pragma once

#include "platform/scene/describe.h"

class game_starter;
class EnemyWaveSystem;

// The in-battle HUD. Its class-wide flags are shared with the mission placements.
class InGameGUI : public zx::Component {
  ZX_COMPONENT(InGameGUI)
 public:
  static bool agent_arrive_or_not;
  static zx::Ref<InGameGUI> instance;

  void awake() override { instance = zx::ref_to(*this); }

  zx::Ref<zx::Object> EnemyKill;  // kill banner
  zx::Ref<game_starter> StarterScript;
  zx::Ref<EnemyWaveSystem> WaveSystem;

  bool AirStrikePressed = false;

  // Flashes the head-shot badge. Virtual so tests can record it.
  virtual void PlayHeadShot();
  // Refreshes the team-deathmatch scoreboard.
  virtual void UpdateDeathCounts();
};
