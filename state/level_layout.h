#pragma once

#include <vector>

#include "platform/core/ref.h"
#include "state/battle_outcomes.h"

namespace zx {
class Object;
}

// The level starter as the fighting sees it: where enemies and a returning player spawn in
// the chosen environment, the hint the sights put away, and what it hears of the battle.
class LevelLayout : public BattleOutcomes {
 public:
  virtual const std::vector<zx::Ref<zx::Object>>& spawning_points() const = 0;
  virtual const std::vector<zx::Ref<zx::Object>>& sniper_points() const = 0;
  virtual const std::vector<zx::Ref<zx::Object>>& enemy_points_tdm() const = 0;
  virtual const std::vector<zx::Ref<zx::Object>>& sniper_points_tdm() const = 0;
  virtual bool snipers_allowed() const = 0;
  virtual zx::Object* zoom_tutorial() const = 0;

 protected:
  ~LevelLayout() = default;
};
