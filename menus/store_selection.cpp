/*
 * Sells item packs for coins and controls how the store page opens and closes. The Profile holds
 * the real balance and counts; the total fields are copies that get_count_of_items reads again
 * after each successful purchase. In a battle, showing the page stops time and hiding it starts
 * time again, so the ways out only need to deactivate the object. The opener hands over its own
 * page through set_prev_panel, which back_pressed later brings back.
 */
#include "menus/store_selection.h"

#include "battle/GameManager.h"
#include "menus/StorePanels.h"
#include "menus/purchase_meta.h"
#include "menus/shop.h"
#include "platform/core/world.h"
#include "platform/storage/profile_store.h"
#include "state/battle_session.h"
#include "state/profile_keys.h"

namespace {
constexpr int kLevelSelectionBanner = 0;
constexpr int kSimpleBanner = 4;
constexpr const char* kBattleScene = "1";

// Offer views are numbered from 1; both ends wrap round the list as it is.
void show_offer(const std::vector<zx::Ref<zx::Object>>& views, int& num, int step) {
  // Slot 0 is no offer, so four entries hold offers 1 to 3. From 3 a step of 1 gives 4 and wraps
  // to 1; from 1 a step of -1 gives 0 and wraps to 3.
  const int last = static_cast<int>(views.size()) - 1;
  num += step;
  if (num > last) num = 1;
  // With slot 0 alone, last is 0 and a step back from 1 would leave num at 0; max keeps it at 1,
  // and the size check below then shows nothing.
  if (num < 1) num = std::max(last, 1);
  // Hiding every view first means the former number need not be known, and two offers cannot stay
  // visible together.
  for (const auto& v : views) shop::set_active(v, false);
  if (num < static_cast<int>(views.size())) shop::set_active(views[num], true);
}
}  // namespace

void store_selection::describe(zx::Describe<store_selection>& d) {
  using S = store_selection;
  d.field("LevelSelectionPanel", &S::LevelSelectionPanel)
      .field("mainMenu", &S::mainMenu)
      .field("nec_panel", &S::nec_panel)
      .field("loading_panel", &S::loading_panel)
      .field("is_game_play", &S::is_game_play)
      .field("total_coins", &S::total_coins)
      .field("total_medi_pack", &S::total_medi_pack)
      .field("total_air_strike_pack", &S::total_air_strike_pack)
      .field("prev_panel", &S::prev_panel)
      .field("prev_panel_for_header", &S::prev_panel_for_header)
      .field("active_panel_no", &S::active_panel_no)
      .field("ads_obj", &S::ads_obj)
      .field("MedicPanels", &S::MedicPanels)
      .field("MedicNum", &S::MedicNum)
      .field("AirSTrikePanels", &S::AirSTrikePanels)
      .field("AirSTrikeNum", &S::AirSTrikeNum)
      .op("get_count_of_items", &S::get_count_of_items)
      .op("buy_medic_pack", &S::buy_medic_pack)
      .op("buy_air_strike_pack", &S::buy_air_strike_pack)
      .op("buy_armour_pack", &S::buy_armour_pack)
      .op("play_btn_pressed", &S::play_btn_pressed)
      .op("back_pressed", &S::back_pressed)
      .op("set_prev_panel", &S::set_prev_panel)
      .op("prev_panel_rec", &S::prev_panel_rec)
      .op("panel_active_click", &S::panel_active_click)
      .op("button_active_click", &S::button_active_click)
      .op("NextMedicPressed", &S::NextMedicPressed)
      .op("PreMedicPressed", &S::PreMedicPressed)
      .op("NextAirSTrikePressed", &S::NextAirSTrikePressed)
      .op("PreAirSTrikePressed", &S::PreAirSTrikePressed);
}

void store_selection::start() {
  // A tagged object in the scene replaces the reference set on the field; when none is found, the
  // field keeps its value.
  if (zx::Object* ads = world().find_with_tag("ads_obj")) ads_obj = ads->ref();
  // This has to be settled before the two calls below: one messages the battle and the other stops
  // time only when the flag is set.
  is_game_play = world().find_with_tag("Player") != nullptr;
  get_count_of_items();
  pause_battle();
}

void store_selection::on_enable() {
  show_banner(kSimpleBanner);
  if (StorePanels* pages = object().get_component_in_children<StorePanels>(true))
    pages->set(active_panel_no);
  // Needed on each showing, because on_disable has put the time scale back to 1.
  pause_battle();
  get_count_of_items();
}

void store_selection::on_disable() {
  // Sets exactly 1, whatever the scale was before, and does so in the menu as well.
  world().time().set_time_scale(1.f);
}

void store_selection::pause_battle() {
  if (is_game_play) world().time().set_time_scale(0.f);
}

void store_selection::get_count_of_items() {
  // Without a Profile the totals keep their last values, while the labels are still refreshed.
  if (const zx::ProfileStore* p = world().profile()) {
    total_coins = p->get_int(keys::kTotalCoins, 0);
    total_medi_pack = p->get_int(keys::kMedicPackCount, 0);
    total_air_strike_pack = p->get_int(keys::kAirStrikeCount, 0);
  }
  shop::refresh_labels(world());
  if (!is_game_play) return;
  // In a battle the item controller is told last, after the totals have been read again.
  if (zx::Object* items = world().find_with_tag("store_item_controller"))
    items->send_message("calculate_variable_values");
}

void store_selection::not_enough_coins() {
  if (nec_panel) {
    nec_panel->set_active(true);
    // The prompt receives this page as its previous panel, through the same message name that this
    // class answers itself.
    nec_panel->send_message("set_prev_panel", object().ref());
  }
  shop::sound(world(), "Click");
}

// Balance and count come from the Profile at the moment of purchase, and both are written in
// one go, so a crash never takes the coins without the items.
void store_selection::buy_stack(zx::Object* clicked, const char* key) {
  const purchase_meta* offer = clicked ? clicked->get_component<purchase_meta>() : nullptr;
  zx::ProfileStore* p = world().profile();
  // A click on an object without an offer, an invalid offer or a missing Profile ends here, with
  // no sound and nothing changed.
  if (!offer || !offer->valid() || !p) return;
  const int balance = p->get_int(keys::kTotalCoins, 0);
  // Copied even if the purchase is then refused, so total_coins matches the balance that was
  // judged.
  total_coins = balance;
  // A balance equal to the price is enough and leaves 0 coins.
  if (balance < offer->price) {
    not_enough_coins();
    return;
  }
  // With 600 coins, 2 packs owned and an offer of 5 for 250, the write below stores 350 coins and
  // 7 packs.
  const int count = p->get_int(key, 0) + offer->number_of_items;
  // When the write fails, the totals are not read again and no purchase sound is sent.
  if (!p->set_ints({{keys::kTotalCoins, balance - offer->price}, {key, count}})) return;
  get_count_of_items();
  shop::sound(world(), "play_buy_sound");
}

void store_selection::buy_medic_pack(zx::Ref<zx::Object> obj_clicked) {
  buy_stack(obj_clicked.get(), keys::kMedicPackCount);
}

void store_selection::buy_air_strike_pack(zx::Ref<zx::Object> obj_clicked) {
  buy_stack(obj_clicked.get(), keys::kAirStrikeCount);
}

// Armour already waiting for the next battle is charged again and stays as it is.
void store_selection::buy_armour_pack(zx::Ref<zx::Object> obj_clicked) {
  const purchase_meta* offer = obj_clicked ? obj_clicked->get_component<purchase_meta>() : nullptr;
  zx::ProfileStore* p = world().profile();
  // A price of 0 is allowed, but a negative one would add coins when subtracted. The number of
  // items is not looked at, since armour is stored as flags and not as a count.
  if (!offer || offer->price < 0 || !p) return;
  const int balance = p->get_int(keys::kTotalCoins, 0);
  total_coins = balance;
  if (balance < offer->price) {
    not_enough_coins();
    return;
  }
  // Coins and both armour flags go in one call, so the charge is not stored apart from the armour.
  // The flags take fixed values, which is why they need no reading first.
  if (!p->set_ints({{keys::kTotalCoins, balance - offer->price},
                    {keys::kArmourSelected, 0},
                    {keys::kArmourEquipped, 1}}))
    return;
  get_count_of_items();
  shop::sound(world(), "play_buy_sound");
}

void store_selection::play_btn_pressed() {
  // There are three ways out: the menu starts loading a battle, an ended battle sends the loading
  // panel a different message without a scene name, and a running battle just returns to the
  // previous page.
  if (!is_game_play) {
    // A battle from the store is a campaign battle of the chosen level.
    battle_session().ModeNum = 0;
    if (zx::ProfileStore* p = world().profile()) p->set_int(keys::kSurvivalMode, 0);
    shop::set_active(loading_panel, true);
    if (loading_panel) loading_panel->send_message("start_loading", std::string(kBattleScene));
    object().set_active(false);
  } else if (GameManager::battle_ended()) {
    object().set_active(false);
    shop::set_active(loading_panel, true);
    if (loading_panel) loading_panel->send_message("start_loading_loaded");
  } else {
    shop::set_active(prev_panel, true);
    object().set_active(false);
  }
  shop::sound(world(), "Click");
}

void store_selection::back_pressed() {
  // The page the store was opened from comes back in a battle too: opened from the defeat
  // page, the store would otherwise leave nothing to tap.
  shop::set_active(prev_panel, true);
  // Checked after prev_panel is active again, because that panel may be the level selection page
  // or contain it. That page gets its own banner type; anywhere else the banner shown by on_enable
  // is taken away.
  if (!is_game_play && LevelSelectionPanel && LevelSelectionPanel->active_in_scene())
    show_banner(kLevelSelectionBanner);
  else
    hide_banner();
  object().set_active(false);
  shop::sound(world(), "play_back_sound");
}

void store_selection::set_prev_panel(zx::Ref<zx::Object> obj) {
  prev_panel = obj;
}

void store_selection::prev_panel_rec(zx::Ref<zx::Object> obj) {
  prev_panel_for_header = obj;
}

void store_selection::panel_active_click(int) {
  shop::sound(world(), "Click");
}

void store_selection::button_active_click(int) {
  shop::sound(world(), "Click");
}

void store_selection::NextMedicPressed() {
  // MedicNum is passed by reference, so the wrapped number is kept for the next click.
  show_offer(MedicPanels, MedicNum, 1);
  shop::sound(world(), "Click");
}

void store_selection::PreMedicPressed() {
  show_offer(MedicPanels, MedicNum, -1);
  shop::sound(world(), "Click");
}

void store_selection::NextAirSTrikePressed() {
  show_offer(AirSTrikePanels, AirSTrikeNum, 1);
  shop::sound(world(), "Click");
}

void store_selection::PreAirSTrikePressed() {
  show_offer(AirSTrikePanels, AirSTrikeNum, -1);
  shop::sound(world(), "Click");
}

void store_selection::show_banner(int type) {
  if (ads_obj) ads_obj->send_message("ShowBanner", type);
}

void store_selection::hide_banner() {
  if (ads_obj) ads_obj->send_message("HideBanner");
}
