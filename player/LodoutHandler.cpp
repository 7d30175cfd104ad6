/*
 * Runs the loadout choice from the moment this object is enabled until a timer closes it. Enabling
 * it shows the stored choice and schedules OFFLoadOut; each selection passes through
 * OnLoadOutsPanels, which writes the number to the Profile. The close reads the number back from
 * there, so the Profile, not a member, carries the choice between the two, and without a Profile
 * loadout 0 is equipped.
 */
#include "player/LodoutHandler.h"

#include <algorithm>
#include <string>

#include "platform/core/world.h"
#include "platform/storage/profile_store.h"
#include "platform/ui/image.h"
#include "player/FPSPlayer.h"
#include "player/PlayerWeapons.h"
#include "state/profile_keys.h"

void LodoutHandler::describe(zx::Describe<LodoutHandler>& d) {
  d.field("PlayerCanGetDamage", &LodoutHandler::PlayerCanGetDamage)
      .field("TimerForLoadOut", &LodoutHandler::TimerForLoadOut)
      .field("PanelsOfLoadOut", &LodoutHandler::PanelsOfLoadOut)
      .field("LoadOutButtons", &LodoutHandler::LoadOutButtons)
      .field("InGameGuiScript", &LodoutHandler::InGameGuiScript)
      .field("SelectedImage", &LodoutHandler::SelectedImage)
      .field("DeSelectedImage", &LodoutHandler::DeSelectedImage)
      .field("PlayerWeaponScript", &LodoutHandler::PlayerWeaponScript)
      .op("OnLoadOutsPanels", &LodoutHandler::OnLoadOutsPanels)
      .op("OFFLoadOut", &LodoutHandler::OFFLoadOut);
}

void LodoutHandler::on_enable() {
  PlayerCanGetDamage = false;
  OnLoadOutsPanels(stored_loadout());
  // Scheduled by name, so the string has to match the one registered in describe.
  invoke("OFFLoadOut", TimerForLoadOut);
}

// Closed before its time (its panel hidden with the HUD), the chooser cannot leave the robot
// invulnerable for the rest of the battle.
void LodoutHandler::on_disable() {
  PlayerCanGetDamage = true;
}

int LodoutHandler::stored_loadout() const {
  const zx::ProfileStore* p = world().profile();
  return p ? p->get_int(keys::kSelectedLoadOut, 0) : 0;
}

// A loadout number from the Profile or a binding indexes the panels and buttons.
int LodoutHandler::checked(int loadout) const {
  // The longer list sets the limit, so one list may be shorter; OnLoadOutsPanels checks each list
  // again before indexing it.
  const int count = static_cast<int>(std::max(PanelsOfLoadOut.size(), LoadOutButtons.size()));
  // With both lists empty there is nothing to check against, so only negatives change, to 0. With
  // four panels, 7 becomes 3 and -1 becomes 0.
  if (count == 0 || (loadout >= 0 && loadout < count)) return std::max(loadout, 0);
  const int clamped = std::clamp(loadout, 0, count - 1);
  world().log().once(zx::LogLevel::Warning, "loadout " + std::to_string(loadout) +
                                                " is not one of this chooser's; using " +
                                                std::to_string(clamped));
  return clamped;
}

void LodoutHandler::OnLoadOutsPanels(int PrNum) {
  const int p = checked(PrNum);
  // The size is reset with each sprite because the selected and deselected pictures may differ in
  // size.
  auto face = [](const zx::Ref<zx::Object>& button, const zx::SpriteRef& sprite) {
    zx::Image* image = button ? button->get_component<zx::Image>() : nullptr;
    if (!image || sprite.empty()) return;
    image->sprite = sprite;
    image->set_native_size();
  };
  // Everything is switched off first, so the previous choice need not be remembered.
  for (const auto& panel : PanelsOfLoadOut)
    if (panel) panel->set_active(false);
  for (const auto& button : LoadOutButtons) face(button, DeSelectedImage);
  if (zx::ProfileStore* profile = world().profile()) profile->set_int(keys::kSelectedLoadOut, p);
  const auto at = static_cast<size_t>(p);
  if (at < PanelsOfLoadOut.size() && PanelsOfLoadOut[at]) PanelsOfLoadOut[at]->set_active(true);
  if (at < LoadOutButtons.size()) face(LoadOutButtons[at], SelectedImage);
  // Sent last, when the Profile and the panels already show the new choice.
  if (InGameGuiScript) InGameGuiScript->send_message("UpdateLoadOutGui");
}

// Filled in on first need, since the player may not exist yet when the chooser is enabled.
PlayerWeapons* LodoutHandler::weapons() {
  if (!PlayerWeaponScript && FPSPlayer::instance)
    PlayerWeaponScript = FPSPlayer::instance->PlayerWeaponsComponent;
  return PlayerWeaponScript.get();
}

void LodoutHandler::OFFLoadOut() {
  PlayerCanGetDamage = true;
  // Loadouts count from 0, but weapon choice 0 is the default slot, so loadout 0 asks for choice 1
  // and loadout 2 for choice 3.
  if (PlayerWeapons* w = weapons()) w->WeaponButtonPressed(checked(stored_loadout()) + 1);
  object().set_active(false);
}
