/*
 * Finds who should hear about battle events without naming the concrete classes. Registered
 * function pointers give the open battle's controller, HUD and level, and BattlePeers combines
 * them with the objects a scene wires explicitly.
 */
#include "state/battle_outcomes.h"

#include <algorithm>

#include "platform/core/component.h"
#include "state/battle_session.h"
#include "state/level_layout.h"

namespace {

BattleAnswerers& published() {
  static BattleAnswerers a;
  return a;
}

// Drops empty handles and repeats, so an answerer found by two routes hears each event once.
void add_once(std::vector<zx::Ref<BattleOutcomes>>& to, const zx::Ref<BattleOutcomes>& a) {
  if (a && std::find(to.begin(), to.end(), a) == to.end()) to.push_back(a);
}

}  // namespace

void set_battle_answerers(const BattleAnswerers& a) {
  published() = a;
}

zx::Ref<BattleOutcomes> battle_controller() {
  // Before registration the pointer is null, and callers get an empty handle.
  return published().controller ? published().controller() : zx::Ref<BattleOutcomes>();
}

zx::Ref<BattleOutcomes> battle_hud() {
  return published().hud ? published().hud() : zx::Ref<BattleOutcomes>();
}

zx::Ref<LevelLayout> battle_level() {
  return published().level ? published().level() : zx::Ref<LevelLayout>();
}

bool battle_ended() {
  if (battle_session().game_end_bool) return true;
  const zx::Ref<BattleOutcomes> controller = battle_controller();
  return controller && controller->battle_over();
}

zx::Object* object_of(const BattleOutcomes& answerer) {
  // BattleOutcomes is not itself a component, so this casts across to the Component base and gives
  // null for an answerer without one.
  const auto* c = dynamic_cast<const zx::Component*>(&answerer);
  return c ? &c->object() : nullptr;
}

std::vector<zx::Ref<BattleOutcomes>> BattlePeers::answerers(const zx::Ref<zx::Object>& controller,
                                                            const zx::Ref<zx::Object>& hud) {
  if (!linked_ || controller != controller_ || hud != hud_) {
    linked_ = true;
    controller_ = controller;
    hud_ = hud;
    wired_.clear();
    for (const zx::Ref<zx::Object>* o : {&controller, &hud})
      if (*o)
        for (const auto& a : (*o)->get_interfaces<BattleOutcomes>()) add_once(wired_, a);
  }
  // Works on a copy, so the open battle's own answerers are looked up afresh on each call and
  // never enter the cached list.
  std::vector<zx::Ref<BattleOutcomes>> out = wired_;
  if (!controller) add_once(out, battle_controller());
  if (!hud) add_once(out, battle_hud());
  return out;
}
