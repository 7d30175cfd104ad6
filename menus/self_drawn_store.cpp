/*
 * Draws the store and handles its taps in the same pass, once per late update while
 * is_store_selected is set. A tap on an offer goes to buy or buy_armour, which check the balance
 * in the profile and write the result there. After a successful write, sold reloads the cached
 * totals and refreshes the labels. The profile holds the real amounts; the total_* members are
 * copies, and only the coin total is drawn here.
 */
#include "menus/self_drawn_store.h"

#include <algorithm>
#include <string>

#include "menus/shop.h"
#include "platform/core/world.h"
#include "platform/storage/profile_store.h"
#include "state/profile_keys.h"

namespace {
constexpr size_t kCoinsStyle = 8;
constexpr size_t kOfferPriceStyle = 11;
constexpr size_t kArmourPriceStyle = 18;
}  // namespace

void self_drawn_store::awake() {
  is_store_selected = false;
  zx::ProfileStore* p = world().profile();
  if (!p) return;
  // Only absent keys are created, so amounts the player already has are left alone.
  auto create = [&](const char* key, int value) {
    if (!p->has_key(key)) p->set_int(key, value);
  };
  create(keys::kTotalCoins, 0);
  create(keys::kAirStrikeCount, variant_.first_air_strikes);
  create(keys::kMedicPackCount, variant_.first_medic_packs);
  create(keys::kArmourSelected, -1);
  create(keys::kArmourEquipped, 0);
  if (variant_.creates_rate_us) create(keys::kRateUsPressed, 0);
}

void self_drawn_store::start() {
  if (const zx::ProfileStore* p = world().profile())
    armour_type_euiped = p->get_int(keys::kArmourSelected, -1);
  refresh_cache();
}

// Without a profile the cached totals stay as they were, but the in-game message still goes out.
void self_drawn_store::refresh_cache() {
  if (const zx::ProfileStore* p = world().profile()) {
    total_coins = p->get_int(keys::kTotalCoins, 0);
    total_medi_pack = p->get_int(keys::kMedicPackCount, 0);
    total_air_strike_pack = p->get_int(keys::kAirStrikeCount, 0);
  }
  if (is_game_play) object().send_message("refresh_values");
}

// The pages under the screen show what it sold once it closes.
void self_drawn_store::sold() {
  refresh_cache();
  shop::refresh_labels(world());
}

void self_drawn_store::late_update() {
  if (!is_store_selected) {
    // Cleared while the screen is hidden, so that the next showing pauses the game again.
    called = false;
    return;
  }
  if (zx::Gui* gui = world().service<zx::Gui>()) draw(*gui);
}

void self_drawn_store::close(bool play) {
  // Sets the time scale to 1 whatever it was before the store opened.
  world().time().set_time_scale(1.f);
  is_store_selected = false;
  if (play) object().send_message("start_play");
}

void self_drawn_store::draw(zx::Gui& gui) {
  const glm::vec2 screen = gui.screen_size();
  // A 1920 x 1200 screen gives a scale of 1.5 both ways. The axes are scaled separately, so other
  // proportions stretch the layout.
  gui.set_scale({screen.x / native_width, screen.y / native_height, 1.f});
  if (!called) {
    world().time().set_time_scale(0.f);
    called = true;
  }
  // While the prompt is up, the store's own buttons are neither drawn nor able to take a tap.
  if (!show_not_enough_propmt) {
    gui.picture(store_bgR, store_bg);
    gui.label(total_coins_labelR, std::to_string(total_coins), skin.custom(kCoinsStyle));
    // Returning at once keeps the rest of the store from being drawn or tapped after it has
    // closed.
    if (!is_game_play && gui.button(play_btnR, play_btn.text, play_btn)) return close(true);
    if (gui.button(back_btnR, back_btn.text, back_btn)) return close(false);
    auto offers = [&](const std::vector<zx::GuiStyle>& styles, const std::vector<glm::vec4>& rects,
                      const std::vector<int>& prices, const std::vector<int>& deals,
                      const char* key) {
      // The shortest list sets the number of offers: three prices with only two rectangles give
      // two offers, and no index runs past an end.
      const size_t n = std::min({styles.size(), rects.size(), prices.size(), deals.size()});
      for (size_t i = 0; i < n; ++i) {
        if (gui.button(rects[i], styles[i].text, styles[i])) buy(key, deals[i], prices[i]);
        gui.label(rects[i], std::to_string(prices[i]), skin.custom(kOfferPriceStyle));
      }
    };
    offers(medi_pack_screen_btn, medi_pack_screen_btnR, medi_prices, medi_pack_deal,
           keys::kMedicPackCount);
    offers(air_strike_screen_btn, air_strike_screen_btnR, air_strike_prices, air_strike_pack_deal,
           keys::kAirStrikeCount);
    if (variant_.armour) {
      if (gui.button(armour_btnR, armour_btn.text, armour_btn)) buy_armour(0, armour_offer_price());
      gui.label(armour_btnR, std::to_string(armour_offer_price()), skin.custom(kArmourPriceStyle));
    }
    // Checked again because a purchase above may have just failed for lack of coins. The prompt is
    // then drawn over the store in the same frame.
    if (!show_not_enough_propmt) {
      draw_more_games(gui);
      return;
    }
  }
  gui.picture(not_coin_main_bgR, not_coin_main_bg);
  draw_dimming(gui);
  gui.picture(not_coin_bgR, not_coin_bg);
  // The store's controls come back on the next draw.
  if (gui.button(ok_btnR, ok_btn.text, ok_btn)) show_not_enough_propmt = false;
  draw_more_games(gui);
}

// The balance and the count are read at the moment of purchase and written together.
void self_drawn_store::buy(const char* key, int deal, int price) {
  zx::ProfileStore* p = world().profile();
  // A negative price would add coins and a deal below 1 would add no items, so both are refused. A
  // price of 0 is allowed.
  if (!p || price < 0 || deal < 1) return;
  const int balance = p->get_int(keys::kTotalCoins, 0);
  if (balance < price) {
    show_not_enough_propmt = true;
    return;
  }
  // With 100 coins, 2 items held, a price of 40 and a deal of 3, this writes 60 coins and 5 items.
  // A failed write skips sold.
  if (p->set_ints({{keys::kTotalCoins, balance - price}, {key, p->get_int(key, 0) + deal}})) sold();
}

void self_drawn_store::buy_armour(int armour_no, int price) {
  zx::ProfileStore* p = world().profile();
  if (!p || price < 0) return;
  const int balance = p->get_int(keys::kTotalCoins, 0);
  if (balance < price) {
    show_not_enough_propmt = true;
    return;
  }
  // Payment, selection and the equipped mark go into one write, and the member below follows only
  // if it succeeds.
  if (p->set_ints({{keys::kTotalCoins, balance - price},
                   {keys::kArmourSelected, armour_no},
                   {keys::kArmourEquipped, 1}})) {
    armour_type_euiped = armour_no;
    sold();
  }
}
