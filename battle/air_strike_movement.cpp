/*
 * Flies the jet in a straight line to DestPos and sends one missile at each target found. start()
 * fixes the destination and the lifetime, and the first moving update() starts ThrowMissiles().
 * When the jet goes, on_destroy() frees the HUD button unless another jet still needs it.
 */
#include "battle/air_strike_movement.h"

#include "battle/InGameGUI.h"
#include "battle/MissileMovement.h"
#include "enemies/AI.h"
#include "enemies/CharacterDamage.h"
#include "enemies/DroidHealth.h"
#include "enemies/EnemyVehicleHealth.h"
#include "platform/core/math.h"
#include "platform/core/world.h"
#include "platform/scene/scene_manager.h"

void air_strike_movement::describe(zx::Describe<air_strike_movement>& d) {
  d.field("can_move", &air_strike_movement::can_move)
      .field("MyDestPos", &air_strike_movement::MyDestPos)
      .field("MissileToThrow", &air_strike_movement::MissileToThrow)
      .field("MissileSpawnPos", &air_strike_movement::MissileSpawnPos)
      .field("DestPos", &air_strike_movement::DestPos)
      .field("ThrowMissilesCalled", &air_strike_movement::ThrowMissilesCalled);
}

void air_strike_movement::start() {
  // Read once, so later movement of MyDestPos does not bend the flight. Without it the stored
  // DestPos is used.
  if (MyDestPos) DestPos = MyDestPos->transform().position();
  if (world().find_with_tag("Player")) {
    can_move = true;
    world().destroy(object(), kLifeSeconds);
  } else {
    world().destroy(object(), kLifeWithoutPlayerSeconds);
  }
}

void air_strike_movement::update() {
  if (!can_move) return;
  zx::Transform& t = transform();
  const glm::vec3 pos = t.position();
  const glm::vec3 to = DestPos - pos;
  const float step = kSpeed * world().time().delta_time();
  const float dist = glm::length(to);
  // Snapping within one step avoids overshooting, and also avoids dividing by zero once the jet
  // has arrived and dist is 0.
  t.set_position(dist <= step ? DestPos : pos + to / dist * step);
  if (!ThrowMissilesCalled) {
    // Set before the routine starts, so later frames cannot launch a second salvo.
    ThrowMissilesCalled = true;
    start_routine(ThrowMissiles());
  }
}

namespace {

AI* soldier_brain(CharacterDamage& soldier) {
  if (AI* ai = soldier.object().get_component<AI>()) return ai;
  return soldier.AIComponent.get();
}

}  // namespace

std::vector<zx::Ref<zx::Object>> air_strike_movement::air_strike_targets(const zx::World& world) {
  std::vector<zx::Ref<zx::Object>> out;
  for (CharacterDamage* soldier : world.find_objects_of_type<CharacterDamage>()) {
    AI* ai = soldier_brain(*soldier);
    // Soldiers with no brain or a disabled one are passed over, and so are companions. Vehicles
    // and droids below are taken without such a test.
    if (ai && ai->enabled() && !soldier->IsCompanion) out.push_back(soldier->object().ref());
  }
  for (EnemyVehicleHealth* vehicle : world.find_objects_of_type<EnemyVehicleHealth>())
    out.push_back(vehicle->object().ref());
  for (DroidHealth* droid : world.find_objects_of_type<DroidHealth>())
    out.push_back(droid->object().ref());
  return out;
}

zx::Routine air_strike_movement::ThrowMissiles() {
  // Targets are gathered after this wait, so the list reflects the battle one frame later.
  co_await zx::next_frame();
  for (const zx::Ref<zx::Object>& target : air_strike_targets(world()))
    if (target) launch_at(*target);
}

void air_strike_movement::launch_at(zx::Object& target) {
  if (!MissileToThrow || !world().has_scenes()) return;
  const zx::Transform& from = MissileSpawnPos ? MissileSpawnPos->transform() : transform();
  zx::Object* missile =
      world().scenes().instantiate(MissileToThrow, from.position(), from.rotation());
  if (!missile) return;
  // MissileMovement reads this in its update(); a missile left without it would count its target
  // as lost.
  if (auto* homing = missile->get_component<MissileMovement>()) homing->MyDestObj = target.ref();
}

bool air_strike_movement::another_jet_flying() const {
  // This jet and others already being destroyed may still turn up in the search, so they must not
  // count.
  for (air_strike_movement* other : world().find_objects_of_type<air_strike_movement>(true))
    if (other != this && !other->destroyed() && !other->object().destroyed()) return true;
  return false;
}

// The button is otherwise released only by an air-strike kill's explosion; a strike that
// kills nobody would leave it locked for the rest of the battle.
void air_strike_movement::on_destroy() {
  // With two jets overlapping, the first to go leaves the button pressed and the last one releases
  // it.
  if (another_jet_flying()) return;
  if (InGameGUI* hud = InGameGUI::instance.get()) hud->AirStrikePressed = false;
}
