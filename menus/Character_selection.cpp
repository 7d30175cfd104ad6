/*
 * Runs the robot page, which shows one model from guns at a time and keeps the picker buttons in
 * step with it. Enabling the page brings back the equipped robot; browsing then changes just
 * current_character and the visible model. The choice reaches the profile and the game data when a
 * robot is bought or the battle is started. Robot numbers are used directly as indexes into guns
 * and Buttons, and browsing by number starts at 1.
 */
#include "menus/Character_selection.h"

#include <string>

#include "ads/links.h"
#include "menus/main_menu_1.h"
#include "menus/shop.h"
#include "platform/core/world.h"
#include "platform/device/device.h"
#include "platform/storage/profile_store.h"
#include "platform/ui/button.h"
#include "state/battle_session.h"
#include "state/game_data.h"
#include "state/profile_keys.h"

bool Character_selection::is_character_selection = false;
zx::Ref<Character_selection> Character_selection::instance;

namespace {
constexpr int kLevelSelectionBanner = 0;
constexpr const char* kBattleScene = "1";
constexpr float kPickerScale = 0.8f;
constexpr float kPickedScale = 1.2f;
}  // namespace

void Character_selection::describe(zx::Describe<Character_selection>& d) {
  using C = Character_selection;
  d.static_field("is_character_selection", &is_character_selection)
      .static_field("instance", &instance)
      .field("total_characters", &C::total_characters)
      .field("current_character", &C::current_character)
      .field("Buttons", &C::Buttons)
      .field("guns", &C::guns)
      .field("guns_activated_blip", &C::guns_activated_blip)
      .field("loading_panel", &C::loading_panel)
      .field("not_enough_coinobj", &C::not_enough_coinobj)
      .field("level_sel_panel", &C::level_sel_panel)
      .field("store_panel", &C::store_panel)
      .field("character_button", &C::character_button)
      .field("upgrade_panel", &C::upgrade_panel)
      .field("upgrade_guns", &C::upgrade_guns)
      .field("ads_obj", &C::ads_obj)
      .field("level_no", &C::level_no)
      .field("MainMenuPanel", &C::MainMenuPanel)
      .op("next_character_btn_click", &C::next_character_btn_click)
      .op("next_character_btn_click_2", &C::next_character_btn_click_2)
      .op("prev_character_btn_click", &C::prev_character_btn_click)
      .op("buy_character", &C::buy_character)
      .op("upgrade_character", &C::upgrade_character)
      .op("back_of_upgrade", &C::back_of_upgrade)
      .op("next_pressed", &C::next_pressed)
      .op("back_pressed", &C::back_pressed)
      .op("open_store", &C::open_store)
      .op("rate_us_pressed", &C::rate_us_pressed)
      .op("Test_character", &C::Test_character)
      .op("set_game_data_values", &C::set_game_data_values);
}

void Character_selection::awake() {
  // Other code can reach the page through instance only after this has run.
  instance = zx::ref_to(*this);
  shop::set_active(character_button, true);
  shop::set_active(upgrade_panel, false);
}

void Character_selection::on_enable() {
  if (zx::Object* ads = world().find_with_tag("ads_obj")) ads_obj = ads->ref();
  shop::refresh_labels(world());
  // The order matters: show_equipped() sets current_character, which the next call copies into the
  // game data and update_picker_buttons() uses to mark the button.
  show_equipped();
  set_game_data_values();
  // Slot 0 is not counted, so five entries in guns mean robots 1 to 4.
  total_characters = static_cast<int>(guns.size()) - 1;
  update_picker_buttons();
}

void Character_selection::show_equipped() {
  // The game data, not the profile, says which robot is equipped. The number that comes out of
  // usable_number is written back to the profile, so the model shown, current_character and the
  // saved number agree.
  const int a = shop::usable_number(guns, game_data::Instance(world()).get_ist_character_no());
  shop::show_only(guns, a);
  current_character = a;
  if (zx::ProfileStore* p = world().profile()) p->set_int(keys::kCurrentCharacter, a);
}

// Touches neither the profile nor the game data, so browsing alone equips nothing.
void Character_selection::show_character(int n) {
  current_character = n;
  shop::show_only(guns, n);
}

void Character_selection::update_picker_buttons() {
  for (size_t i = 0; i < Buttons.size(); ++i) {
    if (!Buttons[i]) continue;
    const bool picked = static_cast<int>(i) == current_character;
    const float s = picked ? kPickedScale : kPickerScale;
    Buttons[i]->transform().set_local_scale(glm::vec3(s, s, s));
    // The picked button is enlarged and cannot be pressed again until another robot is picked.
    if (zx::Button* b = Buttons[i]->get_component<zx::Button>()) b->interactable = !picked;
  }
}

void Character_selection::next_character_btn_click(int wep_no) {
  // A number outside the range falls back to the first robot: with four robots, 5, 0 and -2 all
  // show robot 1.
  show_character(wep_no > total_characters || wep_no < 1 ? 1 : wep_no);
  shop::sound(world(), "Click");
  update_picker_buttons();
}

void Character_selection::next_character_btn_click_2() {
  show_character(shop::next_number(current_character, total_characters));
  shop::sound(world(), "Click");
  update_picker_buttons();
}

// The picker follows here too, or it would mark a robot that is no longer shown.
void Character_selection::prev_character_btn_click() {
  show_character(shop::previous_number(current_character, total_characters));
  shop::sound(world(), "Click");
  update_picker_buttons();
}

void Character_selection::buy_character(zx::Ref<zx::Object> coins_req) {
  zx::ProfileStore* p = world().profile();
  // The price is read from the label of the object passed in, so the text shown is what is
  // charged. Without a readable price or a profile nothing happens.
  const std::optional<int> price = shop::price_on_label(coins_req.get());
  if (!p || !price) return;
  const int balance = p->get_int(keys::kTotalCoins, 0);
  // An exact balance is enough: 500 coins buy a robot for 500 and leave 0.
  if (balance < *price) {
    if (not_enough_coinobj) {
      not_enough_coinobj->set_active(true);
      shop::sound(world(), "Click");
    }
    return;
  }
  const int n = current_character;
  // The payment and the unlock go to the store in one call, and the robot is equipped only if that
  // call succeeds; on failure the page stays as it was.
  if (!p->set_ints({{keys::kTotalCoins, balance - *price}, {keys::characters_unlocked(n), 1}}))
    return;
  p->set_int(keys::kCurrentCharacter, n);
  // Has to come before show_equipped(), which reads the number from the game data and would
  // otherwise go back to the robot equipped before.
  game_data::Instance(world()).set_ist_character_no(n);
  // Shown again, the bought model's card and buttons see it unlocked and equipped.
  shop::show_only(guns, -1);
  show_equipped();
  update_picker_buttons();
  shop::refresh_labels(world());
  shop::sound(world(), "play_buy_sound");
}

void Character_selection::upgrade_character(int n) {
  shop::set_active(upgrade_panel, true);
  shop::set_active(character_button, false);
  // Hiding every view first leaves at most one showing. A number outside upgrade_guns opens the
  // panel with no view in it.
  for (const auto& view : upgrade_guns) shop::set_active(view, false);
  if (n >= 0 && n < static_cast<int>(upgrade_guns.size())) shop::set_active(upgrade_guns[n], true);
  shop::sound(world(), "Click");
}

void Character_selection::back_of_upgrade() {
  shop::sound(world(), "Click");
  // Undoes the swap made by upgrade_character(). The robot view can stay on, since the next
  // opening hides them all.
  shop::set_active(upgrade_panel, false);
  shop::set_active(character_button, true);
}

// The robot goes into the battle; the weapon chosen on the weapon page stays the one in hand.
// A level battle is a campaign battle, whatever mode the last one had.
void Character_selection::next_pressed() {
  if (zx::ProfileStore* p = world().profile()) {
    p->set_int(keys::kThirdPersonCharacters, current_character);
    p->set_int(keys::kSurvivalMode, 0);
  }
  battle_session().ModeNum = 0;
  // Browsing left the game data at the robot equipped earlier, so the one now shown is copied over
  // before the battle loads.
  set_game_data_values();
  object().set_active(false);
  shop::set_active(loading_panel, true);
  if (loading_panel) loading_panel->send_message("start_loading", std::string(kBattleScene));
  shop::sound(world(), "LastClick");
}

void Character_selection::back_pressed() {
  main_menu_1* menu = main_menu_1::instance.get();
  // Without a main menu the page still closes, but no level panel takes its place.
  if (menu) {
    menu->Show_Banner(kLevelSelectionBanner);
    shop::set_active(menu->level_selection_panel, true);
  }
  shop::sound(world(), "play_back_sound");
  object().set_active(false);
}

void Character_selection::open_store() {
  shop::set_active(store_panel, true);
}

void Character_selection::rate_us_pressed() {
  // Where no device service exists, only the click is heard.
  if (auto* device = world().service<zx::Device>()) device->open_url(links::rate_us_link);
  shop::sound(world(), "Click");
}

void Character_selection::Test_character(int character_no) {
  // The robot on trial is saved under a key of its own, so the equipped robot, current_character
  // and the game data stay as they were.
  if (zx::ProfileStore* p = world().profile()) p->set_int(keys::kTestCharacterNo, character_no);
  object().set_active(false);
  shop::set_active(loading_panel, true);
  if (loading_panel) loading_panel->send_message("start_loading", std::string("assult_scene"));
}

// Only the robot number: the stat levels in the game data are the equipped weapon's, and no
// robot has levels of its own.
void Character_selection::set_game_data_values() {
  game_data::Instance(world()).set_ist_character_no(current_character);
}
