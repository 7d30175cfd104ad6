/*
 * Shows one upgradable stat of a weapon and sells its next level for coins. The level lives in the
 * player profile under a key built in awake, and everything else looks it up by that key. fill_bar
 * turns the stored level into the bar, the price label and the state of the button.
 * upgrade_pressed takes the price from that same label, so fill_bar has to have run before a
 * purchase, and it runs again after one.
 */
#include "menus/inventory.h"

#include "menus/shop.h"
#include "platform/core/world.h"
#include "platform/storage/profile_store.h"
#include "platform/ui/button.h"
#include "state/profile_keys.h"

namespace {
// Five levels make a full bar: level 3 fills 0.6 of it.
constexpr float kFillPerLevel = 0.2f;
}

void inventory::describe(zx::Describe<inventory>& d) {
  using I = inventory;
  d.field("inventory_name", &I::inventory_name)
      .field("weapon_number", &I::weapon_number)
      .field("initial_value", &I::initial_value)
      .field("final_value", &I::final_value)
      .field("upgrade_price_text", &I::upgrade_price_text)
      .field("upgrade_btn", &I::upgrade_btn)
      .field("not_enough_coinobj", &I::not_enough_coinobj)
      .field("bar_image", &I::bar_image)
      .field("upgrade_prices", &I::upgrade_prices)
      .field("weapon_name", &I::weapon_name)
      .field("next_invent_no", &I::next_invent_no)
      .field("upgraded_term", &I::upgraded_term)
      .op("fill_bar", &I::fill_bar)
      .op("upgrade_pressed", &I::upgrade_pressed);
}

void inventory::awake() {
  // The key comes first, since the lookup below and the later reads depend on it. The initial
  // level is stored only when none exists, so bought levels survive.
  weapon_name = keys::weapon_stat(weapon_number, inventory_name);
  if (zx::ProfileStore* p = world().profile(); p && !p->has_key(weapon_name))
    p->set_int(weapon_name, initial_value);
}

void inventory::fill_bar() {
  const zx::ProfileStore* p = world().profile();
  const int level = p ? p->get_int(weapon_name, 0) : 0;
  if (bar_image) bar_image->set_fill_amount(static_cast<float>(level) * kFillPerLevel);
  if (level < final_value) {
    // With prices {0, 100, 200, 300} and level 1, the next level is 2 and the label shows 200. A
    // negative stored level such as -5 is clamped to slot 0 before the cast to an unsigned index.
    const size_t next = static_cast<size_t>(std::max(level + 1, 0));
    // A row with no (or a negative) price for its next level offers nothing to buy.
    const bool priced = next < upgrade_prices.size() && upgrade_prices[next] >= 0;
    if (upgrade_price_text)
      upgrade_price_text->set_text(priced ? std::to_string(upgrade_prices[next]) : "-");
    if (zx::Button* b = upgrade_btn ? upgrade_btn->get_component<zx::Button>() : nullptr)
      b->interactable = priced;
    next_invent_no = level + 1;
    return;
  }
  // At the highest level the button is hidden altogether, whereas a level without a price only
  // makes it unpressable.
  shop::set_active(upgrade_btn, false);
  // The label keeps its term; a language setting shows it in the chosen language once
  // labels are translated.
  if (upgrade_price_text) upgrade_price_text->set_text(upgraded_term);
  next_invent_no = level;
}

// Balance and level are read again at the moment of purchase; payment and level are written
// together.
void inventory::upgrade_pressed() {
  zx::ProfileStore* p = world().profile();
  // The price charged is the one the player sees on the label; without a label there is no price
  // and nothing is bought.
  const std::optional<int> price =
      upgrade_price_text ? shop::price_on_label(&upgrade_price_text->object(), upgrade_btn.get())
                         : std::nullopt;
  if (p && price) {
    const int balance = p->get_int(keys::kTotalCoins, 0);
    const int level = p->get_int(weapon_name, 0);
    // A balance equal to the price is enough and leaves 0 coins. With 250 coins, a price of 200
    // and level 1, the purchase stores level 2 and 50 coins.
    if (balance < *price) {
      if (not_enough_coinobj) {
        not_enough_coinobj->set_active(true);
        // The panel is handed this row's object as the one to return to.
        not_enough_coinobj->send_message("set_prev_panel", object().ref());
      }
    } else if (level < final_value &&
               p->set_ints({{weapon_name, level + 1}, {keys::kTotalCoins, balance - *price}})) {
      // Reached only when the write succeeded, so the row and the coin labels never show a
      // purchase that was not stored.
      fill_bar();
      shop::refresh_labels(world());
    }
  }
  shop::sound(world(), "Click");
}
