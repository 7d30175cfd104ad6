#pragma once

namespace zx {
class World;
}

enum class BattleMode { Campaign, Survival, TeamDeathmatch };

// The mode of the open battle. It is decided once, when the battle controller of the scene is
// created, and kept in the session while that controller lives: team deathmatch when ModeNum
// is set, else survival when the Profile says so (an absent key reads 0), else campaign.
// Before that it is worked out from the same inputs, so every component of a battle agrees
// on it.
BattleMode battle_mode(const zx::World& world);
BattleMode decide_battle_mode(const zx::World& world);
