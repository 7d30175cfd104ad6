#pragma once

#include <vector>

#include "platform/scene/describe.h"

// Locks the mission buttons the player's progress has not reached yet.
class mission_sel_locking : public zx::Component {
  ZX_COMPONENT(mission_sel_locking)
 public:
  static constexpr int kMissions = 3;

  int levels_unlocked = 1;
  std::vector<zx::Ref<zx::Object>> mission_locked;
  std::vector<zx::Ref<zx::Object>> mission_unlocked;
  static int levels_in_mission;

  void on_enable() override;

  // The highest unlocked level within `mission`, from the progress `a`: 0 while the mission is
  // still locked, `a` once it is behind the player.
  static int highest_in_mission(int a, int mission);
  // "levels_unlocked" as the level pages use it: a damaged value counts as the first level.
  static int progress(const zx::World& world);
};
