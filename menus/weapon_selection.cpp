/*
 * Lets the player browse gun models, buy the one on show and carry its number and stats into
 * game_data. The field current_weapon links the steps: browsing changes it, buying unlocks that
 * number, and next_pressed stores it as the choice. Opening the page starts again from the number
 * held in game_data, so a model that was merely browsed is not remembered unless it was stored
 * there.
 */
#include "menus/weapon_selection.h"

#include <string>

#include "ads/links.h"
#include "menus/main_menu_1.h"
#include "menus/shop.h"
#include "platform/core/world.h"
#include "platform/device/device.h"
#include "platform/storage/profile_store.h"
#include "player/SelectedGun.h"
#include "state/game_data.h"
#include "state/profile_keys.h"

// Shared by the whole program; test_weapon_selection reads it to decide whether to draw its
// buttons.
bool weapon_selection::is_weapon_selection = false;

namespace {
constexpr int kLevelSelectionBanner = 0;
}

void weapon_selection::describe(zx::Describe<weapon_selection>& d) {
  using W = weapon_selection;
  d.static_field("is_weapon_selection", &is_weapon_selection)
      .field("total_weapons", &W::total_weapons)
      .field("current_weapon", &W::current_weapon)
      .field("Robots", &W::Robots)
      .field("guns", &W::guns)
      .field("guns_activated_blip", &W::guns_activated_blip)
      .field("loading_panel", &W::loading_panel)
      .field("not_enough_coinobj", &W::not_enough_coinobj)
      .field("level_sel_panel", &W::level_sel_panel)
      .field("store_panel", &W::store_panel)
      .field("weapon_button", &W::weapon_button)
      .field("upgrade_panel", &W::upgrade_panel)
      .field("upgrade_guns", &W::upgrade_guns)
      .field("ads_obj", &W::ads_obj)
      .field("level_no", &W::level_no)
      .field("MainMenuPanel", &W::MainMenuPanel)
      .op("next_weapon_btn_click", &W::next_weapon_btn_click)
      .op("next_weapon_btn_click_2", &W::next_weapon_btn_click_2)
      .op("prev_weapon_btn_click", &W::prev_weapon_btn_click)
      .op("buy_weapon", &W::buy_weapon)
      .op("upgrade_weapon", &W::upgrade_weapon)
      .op("back_of_upgrade", &W::back_of_upgrade)
      .op("next_pressed", &W::next_pressed)
      .op("back_pressed", &W::back_pressed)
      .op("open_store", &W::open_store)
      .op("rate_us_pressed", &W::rate_us_pressed)
      .op("Test_Weapon", &W::Test_Weapon)
      .op("set_game_data_values", &W::set_game_data_values);
}

void weapon_selection::awake() {
  // The weapon buttons and the upgrade panel take turns: upgrade_weapon swaps this starting state
  // and back_of_upgrade restores it.
  shop::set_active(weapon_button, true);
  shop::set_active(upgrade_panel, false);
}

void weapon_selection::on_enable() {
  if (zx::Object* ads = world().find_with_tag("ads_obj")) ads_obj = ads->ref();
  shop::refresh_labels(world());
  // Has to come before set_game_data_values, which reads the stats of whatever current_weapon
  // holds by then.
  show_equipped();
  set_game_data_values();
  // Slot 0 is no weapon, so 8 entries make 7 weapons. Browsing wraps at this total.
  total_weapons = static_cast<int>(guns.size()) - 1;
  put_on_robots();
}

void weapon_selection::show_equipped() {
  // A number without a model falls back to 1: with 8 entries, both 0 and 9 do. The corrected
  // number is also what goes into the Profile below.
  const int a = shop::usable_number(guns, game_data::Instance(world()).get_ist_weapon_no());
  shop::show_only(guns, a);
  current_weapon = a;
  if (zx::ProfileStore* p = world().profile()) p->set_int(keys::kCurrentWeapon, a);
}

void weapon_selection::show_weapon(int n) {
  current_weapon = n;
  shop::show_only(guns, n);
}

void weapon_selection::put_on_robots() {
  for (const auto& robot : Robots)
    if (robot) robot->SetGun();
}

void weapon_selection::next_weapon_btn_click(int wep_no) {
  // Takes the number from the button instead of stepping; one past either end shows weapon 1.
  show_weapon(wep_no > total_weapons || wep_no < 1 ? 1 : wep_no);
  put_on_robots();
  shop::sound(world(), "Click");
}

void weapon_selection::next_weapon_btn_click_2() {
  // Stepping changes only the model on show; the robots keep their guns and nothing is stored.
  show_weapon(shop::next_number(current_weapon, total_weapons));
  shop::sound(world(), "Click");
}

void weapon_selection::prev_weapon_btn_click() {
  show_weapon(shop::previous_number(current_weapon, total_weapons));
  shop::sound(world(), "Click");
}

// The balance is read again at the moment of purchase, and the payment and the unlock are
// written together.
void weapon_selection::buy_weapon(zx::Ref<zx::Object> coins_req) {
  zx::ProfileStore* p = world().profile();
  const std::optional<int> price = shop::price_on_label(coins_req.get());
  // For an unreadable price, price_on_label has already made the buy button unpressable and logged
  // a warning.
  if (!p || !price) return;
  const int balance = p->get_int(keys::kTotalCoins, 0);
  if (balance < *price) {
    if (not_enough_coinobj) {
      not_enough_coinobj->set_active(true);
      shop::sound(world(), "Click");
    }
    return;
  }
  // The weapon on show is the one bought. Its number is kept here because show_equipped sets
  // current_weapon again further down.
  const int n = current_weapon;
  // With 1200 coins and a price of 500, this stores 700 coins and the unlock of weapon n. If the
  // write fails, the weapon is not equipped either.
  if (!p->set_ints({{keys::kTotalCoins, balance - *price}, {keys::weapons_unlocked(n), 1}})) return;
  p->set_int(keys::kCurrentWeapon, n);
  // Must precede show_equipped, which takes its number from game_data and would otherwise return
  // to the weapon equipped before.
  game_data::Instance(world()).set_ist_weapon_no(n);
  // Shown again, the bought model's card and buttons see it unlocked and equipped.
  shop::show_only(guns, -1);
  show_equipped();
  shop::refresh_labels(world());
  put_on_robots();
  shop::sound(world(), "play_buy_sound");
}

void weapon_selection::upgrade_weapon(int n) {
  shop::set_active(upgrade_panel, true);
  shop::set_active(weapon_button, false);
  // Any view may still be on from an earlier visit, so all are hidden first. Unlike the guns, slot
  // 0 counts as a view here; a number outside the list opens the panel with no view shown.
  for (const auto& view : upgrade_guns) shop::set_active(view, false);
  if (n >= 0 && n < static_cast<int>(upgrade_guns.size())) shop::set_active(upgrade_guns[n], true);
  shop::sound(world(), "Click");
}

void weapon_selection::back_of_upgrade() {
  shop::sound(world(), "Click");
  shop::set_active(upgrade_panel, false);
  shop::set_active(weapon_button, true);
}

void weapon_selection::next_pressed() {
  // The choice is stored under its own key, apart from the current weapon that show_equipped
  // writes on opening.
  if (zx::ProfileStore* p = world().profile()) p->set_int(keys::kMyWeapon, current_weapon);
  set_game_data_values();
  zx::Object* robots = shop::menu_page(world(), "Character_Selection");
  object().set_active(false);
  if (robots) robots->set_active(true);
  shop::sound(world(), "Click");
}

void weapon_selection::back_pressed() {
  // Only the banner depends on the menu controller; the way back to level selection works without
  // it.
  if (main_menu_1* menu = main_menu_1::instance.get()) menu->Show_Banner(kLevelSelectionBanner);
  shop::set_active(level_sel_panel, true);
  shop::sound(world(), "Click");
  object().set_active(false);
}

void weapon_selection::open_store() {
  shop::set_active(store_panel, true);
}

void weapon_selection::rate_us_pressed() {
  if (auto* device = world().service<zx::Device>()) device->open_url(links::rate_us_link);
  shop::sound(world(), "Click");
}

void weapon_selection::Test_Weapon(int weapon_no) {
  // Stored before the load is requested, so the number is already in the Profile when the scene
  // changes.
  if (zx::ProfileStore* p = world().profile()) p->set_int(keys::kTestWeaponNo, weapon_no);
  object().set_active(false);
  shop::set_active(loading_panel, true);
  if (loading_panel) loading_panel->send_message("start_loading", std::string("assult_scene"));
}

void weapon_selection::set_game_data_values() {
  game_data& data = game_data::Instance(world());
  // The number is handed over even without a Profile; the stats then keep their earlier values.
  data.set_ist_weapon_no(current_weapon);
  const zx::ProfileStore* p = world().profile();
  if (!p) return;
  // Stats are stored per weapon number, and one that was never stored reads as 0.
  data.ist_clip_size = p->get_int(keys::weapon_stat(current_weapon, "clipsize"), 0);
  data.ist_damage = p->get_int(keys::weapon_stat(current_weapon, "damage"), 0);
  // The zoom value is taken from the stat stored under the name "stability".
  data.zoom = p->get_int(keys::weapon_stat(current_weapon, "stability"), 0);
}
