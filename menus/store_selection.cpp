#include "menus/store_selection.h"

#include "platform/core/world.h"
#include "platform/storage/profile_store.h"
#include "state/profile_keys.h"
#include "state/show_values.h"

namespace {
constexpr int kLevelSelectionBanner = 0;
constexpr int kSimpleBanner = 4;
}  // namespace

void store_selection::describe(zx::Describe<store_selection>& d) {
  using S = store_selection;
  d.field("LevelSelectionPanel", &S::LevelSelectionPanel)
      .field("is_game_play", &S::is_game_play)
      .field("total_coins", &S::total_coins)
      .field("total_medi_pack", &S::total_medi_pack)
      .field("total_air_strike_pack", &S::total_air_strike_pack)
      .field("prev_panel", &S::prev_panel)
      .field("active_panel_no", &S::active_panel_no)
      .field("ads_obj", &S::ads_obj)
      .op("get_count_of_items", &S::get_count_of_items)
      .op("back_pressed", &S::back_pressed)
      .op("set_prev_panel", &S::set_prev_panel);
}

void store_selection::start() {
  if (zx::Object* ads = world().find_with_tag("ads_obj")) ads_obj = ads->ref();
  is_game_play = world().find_with_tag("Player") != nullptr;
  get_count_of_items();
  pause_battle();
}

void store_selection::on_enable() {
  show_banner(kSimpleBanner);
  pause_battle();
  get_count_of_items();
}

void store_selection::on_disable() {
  world().time().set_time_scale(1.f);
}

void store_selection::pause_battle() {
  if (is_game_play) world().time().set_time_scale(0.f);
}

void store_selection::get_count_of_items() {
  if (const zx::ProfileStore* p = world().profile()) {
    total_coins = p->get_int(keys::kTotalCoins, 0);
    total_medi_pack = p->get_int(keys::kMedicPackCount, 0);
    total_air_strike_pack = p->get_int(keys::kAirStrikeCount, 0);
  }
  show_values::show_all(world());
  if (!is_game_play) return;
  if (zx::Object* items = world().find_with_tag("store_item_controller"))
    items->send_message("calculate_variable_values");
}

void store_selection::back_pressed() {
  // The page the store was opened from comes back in a battle too: opened from the defeat
  // page, the store would otherwise leave nothing to tap.
  if (prev_panel) prev_panel->set_active(true);
  if (!is_game_play && LevelSelectionPanel && LevelSelectionPanel->active_in_scene())
    show_banner(kLevelSelectionBanner);
  else
    hide_banner();
  object().set_active(false);
  if (zx::Object* cam = world().find_with_tag("MainCamera")) cam->send_message("play_back_sound");
}

void store_selection::set_prev_panel(zx::Ref<zx::Object> obj) {
  prev_panel = obj;
}

void store_selection::show_banner(int type) {
  if (ads_obj) ads_obj->send_message("ShowBanner", type);
}

void store_selection::hide_banner() {
  if (ads_obj) ads_obj->send_message("HideBanner");
}
