#pragma once

#include <vector>

#include "platform/core/object.h"
#include "platform/core/ref.h"

class LevelLayout;

// What the fighting tells the battle: enemies and the player report through this, never to
// the battle's own classes. The battle controller, the HUD and the level starter each answer
// what concerns them and leave the rest alone.
class BattleOutcomes {
 public:
  // A soldier of the enemy side was counted dead by its own death path (the kill banner).
  virtual void enemy_died() {}
  // A soldier was killed by a shot in the head.
  virtual void head_shot() {}
  // The kills or deaths of either side changed (the team-deathmatch scoreboard).
  virtual void scores_changed() {}
  // A soldier of the player's side died.
  virtual void companion_died() {}
  // The player died.
  virtual void player_died() {}
  // The battle is won now, or after `seconds` (the player's victory pose).
  virtual void battle_won() {}
  virtual void battle_won_after(float /*seconds*/) {}
  // The air strike has done its work; another may be called.
  virtual void air_strike_over() {}
  // Nothing fires or is counted any more.
  virtual bool battle_over() const { return false; }

 protected:
  ~BattleOutcomes() = default;
};

// Where the open battle's answerers are. The battle controller and the HUD publish themselves
// in their class-wide `instance` handles, and the level starter hangs off the HUD; the
// battle's component registration points these look-ups at them, so the fighting reaches
// them in constant time without knowing their classes.
struct BattleAnswerers {
  zx::Ref<BattleOutcomes> (*controller)() = nullptr;
  zx::Ref<BattleOutcomes> (*hud)() = nullptr;
  zx::Ref<LevelLayout> (*level)() = nullptr;
};
void set_battle_answerers(const BattleAnswerers& answerers);
zx::Ref<BattleOutcomes> battle_controller();
zx::Ref<BattleOutcomes> battle_hud();
zx::Ref<LevelLayout> battle_level();

// The battle is over (won or lost): the session says so, or its controller does.
bool battle_ended();

// The scene object an answerer sits on.
zx::Object* object_of(const BattleOutcomes& answerer);

// The answerers one reporter tells: every one on the objects its scene wires for the battle
// controller and for the HUD, looked up again only when those links change; for a role left
// unwired, the open battle's own.
class BattlePeers {
 public:
  template <class F>
  void tell(const zx::Ref<zx::Object>& controller, const zx::Ref<zx::Object>& hud, F&& tell) {
    for (const zx::Ref<BattleOutcomes>& a : answerers(controller, hud))
      if (BattleOutcomes* o = a.get()) tell(*o);
  }

 private:
  std::vector<zx::Ref<BattleOutcomes>> answerers(const zx::Ref<zx::Object>& controller,
                                                 const zx::Ref<zx::Object>& hud);
  bool linked_ = false;
  zx::Ref<zx::Object> controller_, hud_;
  std::vector<zx::Ref<BattleOutcomes>> wired_;
};
