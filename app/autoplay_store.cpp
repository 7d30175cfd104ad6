/*
 * Shops for the bot by tapping menu buttons; the profile is only read here, for the coin balance
 * and upgrade levels. shop_between_battles steers between menu pages and, once it finds a weapon
 * page, calls buy_cheapest_upgrade. That makes two passes: the first prices the rows of each
 * weapon it can open, the second returns to the cheapest and taps it. Both passes share the page's
 * current_weapon, and each stats page opened is closed before browsing on.
 */
#include "app/autoplay_store.h"

#include <algorithm>
#include <vector>

#include "app/autoplay.h"
#include "menus/inventory.h"
#include "menus/shop.h"
#include "menus/weapon_selection.h"
#include "platform/core/world.h"
#include "platform/storage/profile_store.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_events.h"

namespace zx {

namespace {

// The first pressable button below `root` whose tap runs `operation`.
Button* button_running(Object& root, std::string_view operation) {
  for (Button* b : root.get_components_in_children<Button>())
    if (b->can_press())
      for (const Binding& binding : b->on_click)
        if (binding.operation == operation) return b;
  return nullptr;
}

// A null object or a missing UiEvents service counts as a failed tap.
bool tap(World& world, Object* o) {
  UiEvents* events = world.service<UiEvents>();
  return o && events && events->tap(*o).ok;
}

}  // namespace

namespace {

struct Offer {
  int weapon = 0;
  std::string stat;
  int price = 0;
};

// The upgrade rows of the stats page that shows.
std::vector<inventory*> rows_showing(weapon_selection& page) {
  std::vector<inventory*> out;
  for (inventory* row : page.object().get_components_in_children<inventory>()) {
    Button* buy = row->upgrade_btn ? row->upgrade_btn->get_component<Button>() : nullptr;
    // Callers dereference upgrade_btn and upgrade_price_text unchecked, relying on this filter.
    if (buy && buy->can_press() && row->upgrade_price_text) out.push_back(row);
  }
  return out;
}

// Opens the stats page of the weapon shown, when it is owned (its upgrade button shows).
bool open_stats(World& world, weapon_selection& page) {
  Button* open = button_running(page.object(), "upgrade_weapon");
  return open && tap(world, &open->object());
}

void close_stats(World& world, weapon_selection& page) {
  if (Button* back = button_running(page.object(), "back_of_upgrade")) tap(world, &back->object());
}

// The page's next button until `weapon` shows; false when it never does.
bool browse_to(World& world, weapon_selection& page, int weapon) {
  // The bound ends the loop if the number never matches: with 5 weapons, at most 6 taps.
  for (int i = 0; i <= page.total_weapons && page.current_weapon != weapon; ++i) {
    Button* next = button_running(page.object(), "next_weapon_btn_click_2");
    if (!next || !tap(world, &next->object())) return false;
  }
  return page.current_weapon == weapon;
}

}  // namespace

std::optional<UpgradeBought> buy_cheapest_upgrade(World& world) {
  weapon_selection* page = world.find_object_of_type<weapon_selection>();
  const ProfileStore* profile = world.profile();
  if (!page || !profile) return std::nullopt;
  const int coins = profile->get_int("total_coins", 0);
  const int shown = page->current_weapon;

  // Every weapon once round the page from the one shown, its stats page opened when owned.
  std::optional<Offer> cheapest;
  for (int i = 0; i < std::max(1, page->total_weapons); ++i) {
    if (i > 0 &&
        !browse_to(world, *page, shop::next_number(page->current_weapon, page->total_weapons)))
      break;
    if (!open_stats(world, *page)) continue;
    for (inventory* row : rows_showing(*page)) {
      const std::optional<int> price = shop::parse_price(row->upgrade_price_text->text);
      // With 500 coins and prices 700, 300, 300, 200, the 700 is skipped, the first 300 kept, the
      // second passed over as equal, and 200 replaces it.
      if (!price || *price > coins || (cheapest && *price >= cheapest->price)) continue;
      cheapest = Offer{row->weapon_number, row->inventory_name, *price};
    }
    close_stats(world, *page);
  }

  std::optional<UpgradeBought> bought;
  if (cheapest && browse_to(world, *page, cheapest->weapon) && open_stats(world, *page)) {
    for (inventory* row : rows_showing(*page)) {
      if (row->weapon_number != cheapest->weapon || row->inventory_name != cheapest->stat) continue;
      // A successful tap alone is no proof of purchase: the level stored under weapon_name must
      // rise, say from 2 to 3, which reports level 3.
      const int before = profile->get_int(row->weapon_name, 0);
      const int after =
          tap(world, row->upgrade_btn.get()) ? profile->get_int(row->weapon_name, 0) : before;
      if (after > before)
        bought = UpgradeBought{cheapest->weapon, cheapest->stat, cheapest->price, after};
      break;
    }
    close_stats(world, *page);
  }
  // Needed even when nothing was bought, since pricing moved the page.
  browse_to(world, *page, shown);
  return bought;
}

bool shop_between_battles(Autoplay& bot) {
  World& world = bot.world();
  if (weapon_selection* page = world.find_object_of_type<weapon_selection>()) {
    if (buy_cheapest_upgrade(world)) bot.count_upgrade_bought();
    if (Button* back = button_running(page->object(), "back_pressed")) tap(world, &back->object());
    // True even without a purchase, so menu() stops calling and each visit buys at most one
    // upgrade.
    return true;
  }
  if (bot.press_button("weapon_selection_Pressed")) return false;
  // A successful tap returns false, so menu() calls again on a later frame; with neither button
  // pressable, true lets the battle go ahead.
  return !bot.press_button("back_of_level_selection_pressed");
}

}  // namespace zx
