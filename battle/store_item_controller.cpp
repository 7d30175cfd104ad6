/*
 * Keeps the counts of the battle items in step between the profile, the fields here and the HUD.
 * Starting counts are written in awake, so they are in place when start reads them back. A use
 * first does its work in the scene, then lowers the field, saves it and refreshes the buttons.
 * Without a profile the fields alone carry the counts. The shield count is loaded and shown here
 * but not spent.
 */
#include "battle/store_item_controller.h"

#include "battle/InGameGUI.h"
#include "battle/air_strike_movement.h"
#include "platform/core/world.h"
#include "platform/physics/capsule_collider.h"
#include "platform/scene/scene_manager.h"
#include "platform/storage/profile_store.h"
#include "player/FPSPlayer.h"
#include "state/profile_keys.h"

void store_item_controller::describe(zx::Describe<store_item_controller>& d) {
  d.field("player", &store_item_controller::player)
      .field("gui_script", &store_item_controller::gui_script)
      .field("air_strike_count", &store_item_controller::air_strike_count)
      .field("medic_pack_count", &store_item_controller::medic_pack_count)
      .field("shield_count", &store_item_controller::shield_count)
      .field("jet", &store_item_controller::jet)
      .field("HeliAirStrikeSpawnPos", &store_item_controller::HeliAirStrikeSpawnPos)
      .field("HeliAirStrikeDestPos", &store_item_controller::HeliAirStrikeDestPos)
      .field("MedicMessagePanel", &store_item_controller::MedicMessagePanel)
      .field("medicKit", &store_item_controller::medicKit)
      .op("use_medic_kit", &store_item_controller::use_medic_kit)
      .op("bombard_enemies", &store_item_controller::bombard_enemies)
      .op("calculate_variable_values", &store_item_controller::calculate_variable_values)
      .op("OffOanel", &store_item_controller::OffOanel);
}

void store_item_controller::awake() {
  zx::ProfileStore* profile = world().profile();
  if (!profile) return;
  // The test is for a missing key, not for a zero: a player who has used up the last item keeps 0
  // and is not given a new one at the next battle.
  if (!profile->has_key(keys::kAirStrikeCount)) profile->set_int(keys::kAirStrikeCount, 1);
  if (!profile->has_key(keys::kMedicPackCount)) profile->set_int(keys::kMedicPackCount, 1);
  if (!profile->has_key(keys::kShieldCount)) profile->set_int(keys::kShieldCount, 0);
}

void store_item_controller::start() {
  calculate_variable_values();
}

void store_item_controller::calculate_variable_values() {
  // Without a profile the fields keep the values they have, and the HUD is still refreshed from
  // them.
  if (const zx::ProfileStore* profile = world().profile()) {
    air_strike_count = profile->get_int(keys::kAirStrikeCount, 0);
    medic_pack_count = profile->get_int(keys::kMedicPackCount, 0);
    shield_count = profile->get_int(keys::kShieldCount, 0);
  }
  set_gui_values();
}

FPSPlayer* store_item_controller::player_core() const {
  // The component on the assigned object wins over the global instance; the result may still be
  // null, which callers must check.
  if (player)
    if (FPSPlayer* p = player->get_component<FPSPlayer>()) return p;
  return FPSPlayer::instance.get();
}

InGameGUI* store_item_controller::hud() {
  // Looked up on demand and kept; while there is no HUD instance the reference stays empty and the
  // next call tries again.
  if (!gui_script) gui_script = InGameGUI::instance;
  return gui_script.get();
}

void store_item_controller::set_gui_values() {
  if (InGameGUI* gui = hud())
    gui->set_items_gui_values(air_strike_count, medic_pack_count, shield_count);
}

void store_item_controller::use_medic_kit() {
  FPSPlayer* p = player_core();
  if (!p) return;
  // A dead robot cannot be healed, and the kit must not be spent on it; nor on a player whose
  // maximum is not a usable number.
  if (p->dead() || p->hitPoints <= 0.f || !(p->maximumHitPoints > 0.f)) return;
  // With a maximum of 100, 74 hit points are healed, while exactly 75 is not below the limit and
  // brings up the message instead, leaving the count alone.
  if (p->hitPoints / p->maximumHitPoints * 100.f < kHealBelowPercent) {
    p->HealPlayer(kMedicHeal, false);
    drop_medic_kit(*p);
    medic_pack_count -= 1;
    if (zx::ProfileStore* profile = world().profile())
      profile->set_int(keys::kMedicPackCount, medic_pack_count);
    set_gui_values();
    return;
  }
  if (MedicMessagePanel) MedicMessagePanel->set_active(true);
  // The string is the name under which describe registers the method, so the two must be changed
  // together.
  invoke("OffOanel", kMedicMessageSeconds);
}

// Shown only: the kit has no collider, so it stands in nobody's way.
void store_item_controller::drop_medic_kit(const FPSPlayer& p) {
  // The healing is already done by now, so a missing template or scene service costs just the
  // visible kit.
  if (medicKit.empty() || !world().has_scenes()) return;
  const zx::Transform& at = p.transform();
  // Lowers the position to the bottom of the capsule: at height 1 with a centre of 0 and a capsule
  // height of 2, the feet are at 1 + 0 - 1 = 0. Without a capsule the object's own position is
  // used.
  glm::vec3 feet = at.position();
  if (const auto* body = p.object().get_component<zx::CapsuleCollider>())
    feet.y += body->center().y - 0.5f * body->height();
  // The height of this offset is dropped below, so a tilted player does not lift or sink the kit.
  // Facing (0, 0, 1) with (1, 0, 0) to the right, it lands at (0.4, 0, 0.7) from the feet.
  const glm::vec3 ahead = at.forward() * 0.7f + at.right() * 0.4f;
  zx::Object* kit = world().scenes().instantiate(medicKit, feet + glm::vec3(ahead.x, 0.f, ahead.z),
                                                 at.rotation());
  if (kit) world().destroy(*kit, kMedicKitSeconds);
}

void store_item_controller::OffOanel() {
  if (MedicMessagePanel) MedicMessagePanel->set_active(false);
}

void store_item_controller::bombard_enemies() {
  // Stays null both when something needed for the launch is unset and when instantiation fails, so
  // one branch handles both.
  zx::Object* j = nullptr;
  if (jet && HeliAirStrikeSpawnPos && world().has_scenes()) {
    const zx::Transform& at = HeliAirStrikeSpawnPos->transform();
    j = world().scenes().instantiate(jet, at.position(), at.rotation());
  }
  if (!j) {
    // No jet, no strike: the button must not stay locked and nothing is used up.
    world().log().once(zx::LogLevel::Warning, "the air strike has no jet to send");
    if (InGameGUI* hud = InGameGUI::instance.get()) hud->AirStrikePressed = false;
    return;
  }
  // The destination is known to the scene, not to the jet's template, so it is handed over after
  // the jet is made.
  if (auto* flight = j->get_component<air_strike_movement>())
    flight->MyDestPos = HeliAirStrikeDestPos;
  consume_air_strike();
}

void store_item_controller::consume_air_strike() {
  // The count never drops below zero here; at zero nothing is saved, but the HUD is still
  // refreshed.
  if (air_strike_count > 0) {
    air_strike_count -= 1;
    if (zx::ProfileStore* profile = world().profile())
      profile->set_int(keys::kAirStrikeCount, air_strike_count);
  }
  set_gui_values();
}
