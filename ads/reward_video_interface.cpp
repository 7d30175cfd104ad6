/*
 * Runs a rewarded-video offer from press to payout. Enabling finds the ad object and withdraws the
 * offer if no video could be served; a press hides the offer, asks the ad manager for a video and
 * registers this object for the outcome. VideoAdCompleted then pays whatever the flags select,
 * while VideoAdNotCompleted only undoes the hold on enemies. The ammunition offer differs
 * throughout: it hides a separate panel instead of its own object, and it stops the enemies while
 * the video plays.
 */
#include "ads/reward_video_interface.h"

#include <algorithm>

#include "ads/AdManager.h"
#include "battle/InGameGUI.h"
#include "enemies/EnemyWaveSystem.h"
#include "menus/main_menu_1.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/device/device.h"
#include "platform/storage/profile_store.h"
#include "platform/ui/text.h"
#include "player/FPSPlayer.h"
#include "player/PlayerWeapons.h"
#include "player/WeaponBehavior.h"
#include "state/game_data.h"
#include "state/profile_keys.h"

void reward_video_interface::describe(zx::Describe<reward_video_interface>& d) {
  using R = reward_video_interface;
  d.field("num", &R::num)
      .field("is_double_coins", &R::is_double_coins)
      .field("is_any_panel_to_enable", &R::is_any_panel_to_enable)
      .field("random_coins_or_not", &R::random_coins_or_not)
      .field("how_much_coins_to_give", &R::how_much_coins_to_give)
      .field("random_range_start", &R::random_range_start)
      .field("random_range_end", &R::random_range_end)
      .field("panel_to_enable_for_reward", &R::panel_to_enable_for_reward)
      .field("coins_text", &R::coins_text)
      .field("ingameGUI_script", &R::ingameGUI_script)
      .field("Ads_Obj", &R::Ads_Obj)
      .field("IsUnlockLevels", &R::IsUnlockLevels)
      .field("IsUnlockCarsOrWeapons", &R::IsUnlockCarsOrWeapons)
      .field("IsGetAmmoButton", &R::IsGetAmmoButton)
      .field("PanelToOffAfterAd_GetAmmo", &R::PanelToOffAfterAd_GetAmmo)
      .field("PlayerWeaponComponent", &R::PlayerWeaponComponent)
      .field("WaveSystem", &R::WaveSystem)
      .field("levels_count", &R::levels_count)
      .field("weapons_count", &R::weapons_count)
      .op("double_coins_pressed", &R::double_coins_pressed)
      .op("VideoAdCompleted", &R::VideoAdCompleted)
      .op("VideoAdNotCompleted", &R::VideoAdNotCompleted)
      .op("panel_close_button", &R::panel_close_button)
      .op("OffPanelIfAdGetAmmoNotAvailable", &R::OffPanelIfAdGetAmmoNotAvailable)
      .op("MakeEnemiesAllowAttack", &R::MakeEnemiesAllowAttack);
}

namespace {
// Accepts an unset reference, so callers can pass optional panels without checking.
void show(const zx::Ref<zx::Object>& o, bool on) {
  if (o) o->set_active(on);
}
}  // namespace

// The first flag set wins, so double coins beats every other reward. None means that no flag is
// set, and the press then does nothing.
reward_video_interface::Mode reward_video_interface::press_mode() const {
  if (is_double_coins) return Mode::DoubleCoins;
  if (is_any_panel_to_enable) return Mode::Gift;
  if (IsUnlockCarsOrWeapons) return Mode::UnlockWeapon;
  if (IsUnlockLevels) return Mode::UnlockLevels;
  if (IsGetAmmoButton) return Mode::GetAmmo;
  return Mode::None;
}

// Differs from press_mode only when both unlock flags are set: levels come before the weapon here.
// The press treats those two modes alike, so in that case the levels are what gets paid.
reward_video_interface::Mode reward_video_interface::pay_mode() const {
  if (is_double_coins) return Mode::DoubleCoins;
  if (is_any_panel_to_enable) return Mode::Gift;
  if (IsUnlockLevels) return Mode::UnlockLevels;
  if (IsUnlockCarsOrWeapons) return Mode::UnlockWeapon;
  if (IsGetAmmoButton) return Mode::GetAmmo;
  return Mode::None;
}

bool reward_video_interface::reachable() const {
  const auto* device = world().service<zx::Device>();
  // A world without a device service counts as offline.
  return device && device->internet_reachable();
}

EnemyWaveSystem* reward_video_interface::wave_system() const {
  // The wave system assigned in the scene goes before the shared instance; the result can still be
  // null, so callers check it.
  if (WaveSystem) return WaveSystem.get();
  return EnemyWaveSystem::instance.get();
}

void reward_video_interface::on_enable() {
  // Searched by tag on each enable, so this overwrites whatever the scene assigned, and it must
  // come before the availability check that reads it.
  if (zx::Object* ads = world().find_with_tag("ads_obj"))
    Ads_Obj = ads->ref();
  else
    Ads_Obj.reset();
  check_availability();
}

void reward_video_interface::start() {
  check_availability();
}

void reward_video_interface::check_availability() {
  // Without an ad object no video can come: the offer is withdrawn as it is offline.
  const bool servable = Ads_Obj && Ads_Obj->get_component<AdManager>();
  if (!reachable() || !servable) {
    if (IsGetAmmoButton)
      show(PanelToOffAfterAd_GetAmmo, false);
    else
      object().set_active(false);
    return;
  }
  // Ads_Obj and its AdManager were proved present by the return above, so they are used without
  // another check. Only the ammunition offer also needs a video already loaded.
  if (IsGetAmmoButton && !Ads_Obj->get_component<AdManager>()->IsRewardedVideiLoaded_Victory())
    show(PanelToOffAfterAd_GetAmmo, false);
}

void reward_video_interface::double_coins_pressed() {
  const Mode mode = press_mode();
  if (mode == Mode::None) return;
  // The offer disappears before the video is requested, and it stays hidden even if none comes.
  if (mode == Mode::GetAmmo)
    show(PanelToOffAfterAd_GetAmmo, false);
  else
    object().set_active(false);
  AdManager* ads = Ads_Obj ? Ads_Obj->get_component<AdManager>() : nullptr;
  if (!ads) return;
  if (mode == Mode::DoubleCoins || mode == Mode::GetAmmo)
    ads->ShowRewardVideoAd_Victory();
  else
    ads->ShowRewardVideoAd_NotEnoughCoins();
  // Only a video really on screen is worth waiting for.
  if (!ads->reward_video_requested()) return;
  // Registered only after the request is confirmed, so the ad manager is not left pointing at a
  // button whose video never started.
  ads->DoubleCoinsButtonObj = object().ref();
  if (mode == Mode::GetAmmo)
    if (EnemyWaveSystem* ws = wave_system()) {
      ws->StopAllEnemies();
      // Set only when a wave system was there to stop, which lets VideoAdNotCompleted tell whether
      // there is anything to release.
      enemies_held_ = true;
    }
}

void reward_video_interface::VideoAdCompleted() {
  switch (pay_mode()) {
    case Mode::DoubleCoins: {
      // The HUD is looked up only if the scene gave none, and the one found is kept for later
      // payouts.
      if (!ingameGUI_script)
        if (InGameGUI* gui = world().find_object_of_type<InGameGUI>())
          ingameGUI_script = zx::ref_to(*gui);
      if (ingameGUI_script) ingameGUI_script->reward_video_add_coins();
      object().set_active(false);
      break;
    }
    case Mode::Gift:
      give_coins();
      break;
    case Mode::UnlockLevels:
      unlock_levels();
      break;
    case Mode::UnlockWeapon:
      unlock_weapon();
      break;
    case Mode::GetAmmo:
      // Enemies are released here and not in refill_ammo, which can return early when it finds no
      // weapon to fill.
      MakeEnemiesAllowAttack();
      show(PanelToOffAfterAd_GetAmmo, false);
      refill_ammo();
      break;
    case Mode::None:
      break;
  }
}

void reward_video_interface::VideoAdNotCompleted() {
  // A video abandoned for coins or an unlock never held the enemies, so it leaves the battle
  // alone.
  if (enemies_held_) MakeEnemiesAllowAttack();
}

void reward_video_interface::give_coins() {
  show(panel_to_enable_for_reward, true);
  // The amount is settled once, so the text shown and the sum added agree. With the fixed default
  // of 10, a total of 250 becomes 260.
  const int amount = random_coins_or_not
                         ? world().random().range(random_range_start, random_range_end)
                         : how_much_coins_to_give;
  if (coins_text) coins_text->set_text(std::to_string(amount));
  if (zx::ProfileStore* p = world().profile())
    p->set_int(keys::kTotalCoins, p->get_int(keys::kTotalCoins, 0) + amount);
}

void reward_video_interface::unlock_levels() {
  if (zx::ProfileStore* p = world().profile()) {
    // With 10 levels in all, 4 unlocked becomes 7 and 9 becomes 10, since 12 is capped. A stored
    // 12 stays 12, because the outer max keeps the cap from taking levels away.
    const int unlocked = p->get_int(keys::kLevelsUnlocked, 1);
    // Never beyond the levels that exist, and never lower than what was already open.
    p->set_int(keys::kLevelsUnlocked, std::max(unlocked, std::min(unlocked + 3, levels_count)));
  }
  show(panel_to_enable_for_reward, true);
}

void reward_video_interface::unlock_weapon() {
  // Checked before the panel opens or a key is written, so a bad number leaves no trace but the
  // warning. The default num of 0 is refused, so the scene must set a real weapon number.
  if (num < 1 || num > weapons_count) {
    world().log().once(zx::LogLevel::Warning,
                       "reward for weapon " + std::to_string(num) + ", which does not exist");
    return;
  }
  show(panel_to_enable_for_reward, true);
  // The unlock goes into this weapon's own key, and the number is then handed to game_data as
  // well. The menu's selection panel is closed last, if a menu exists.
  if (zx::ProfileStore* p = world().profile()) p->set_int(keys::weapons_unlocked(num), 1);
  game_data::Instance(world()).set_ist_weapon_no(num);
  if (main_menu_1* menu = main_menu_1::instance.get())
    if (menu->Weapon_Selection) menu->Weapon_Selection->set_active(false);
}

void reward_video_interface::refill_ammo() {
  // Tries the component set in the scene, then the player's weapon object, then a search of the
  // whole world. Each step runs only if the one before found nothing.
  PlayerWeapons* weapons = PlayerWeaponComponent.get();
  if (!weapons && FPSPlayer::instance)
    if (zx::Object* w = FPSPlayer::instance->weaponObj.get())
      weapons = w->get_component<PlayerWeapons>();
  if (!weapons) weapons = world().find_object_of_type<PlayerWeapons>();
  if (!weapons) return;
  // The weapon in hand, by its place in the list; a place outside it refills nothing.
  const int index = weapons->currentWeapon;
  // The negative test comes first because the index is cast to an unsigned type below, where -1
  // would become a huge position.
  if (index < 0 || index >= static_cast<int>(weapons->weaponOrder.size())) return;
  zx::Object* weapon = weapons->weaponOrder[static_cast<size_t>(index)].get();
  WeaponBehavior* behaviour = weapon ? weapon->get_component<WeaponBehavior>() : nullptr;
  // Sets the ammunition and does not add to it: with 12 rounds left and a grant of 30, the weapon
  // holds 30, not 42.
  if (behaviour) behaviour->ammo = behaviour->GiveThisAmmoOnWatchAd;
}

void reward_video_interface::panel_close_button() {
  // Gift, level and weapon rewards open this panel, and in this class only this operation closes
  // it.
  show(panel_to_enable_for_reward, false);
}

void reward_video_interface::OffPanelIfAdGetAmmoNotAvailable() {
  show(PanelToOffAfterAd_GetAmmo, false);
}

void reward_video_interface::MakeEnemiesAllowAttack() {
  // Other kinds of button never stop the enemies, so a call on one of them changes nothing.
  if (!IsGetAmmoButton) return;
  // Cleared before the release, so a later VideoAdNotCompleted does not release them a second
  // time.
  enemies_held_ = false;
  if (EnemyWaveSystem* ws = wave_system()) ws->MakeEneiesAllowAttack();
}
