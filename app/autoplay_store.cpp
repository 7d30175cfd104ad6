#include "app/autoplay_store.h"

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

bool tap(World& world, Object* o) {
  UiEvents* events = world.service<UiEvents>();
  return o && events && events->tap(*o).ok;
}

}  // namespace

std::optional<UpgradeBought> buy_cheapest_upgrade(World& world) {
  weapon_selection* page = world.find_object_of_type<weapon_selection>();
  const ProfileStore* profile = world.profile();
  if (!page || !profile) return std::nullopt;
  Button* open = button_running(page->object(), "upgrade_weapon");
  if (!open || !tap(world, &open->object())) return std::nullopt;

  const int coins = profile->get_int("total_coins", 0);
  inventory* cheapest = nullptr;
  int cheapest_price = 0;
  for (inventory* row : page->object().get_components_in_children<inventory>()) {
    Button* buy = row->upgrade_btn ? row->upgrade_btn->get_component<Button>() : nullptr;
    if (!buy || !buy->can_press() || !row->upgrade_price_text) continue;
    const std::optional<int> price = shop::parse_price(row->upgrade_price_text->text);
    if (!price || *price > coins || (cheapest && *price >= cheapest_price)) continue;
    cheapest = row;
    cheapest_price = *price;
  }
  std::optional<UpgradeBought> bought;
  if (cheapest) {
    const int before = profile->get_int(cheapest->weapon_name, 0);
    const int after = tap(world, cheapest->upgrade_btn.get())
                          ? profile->get_int(cheapest->weapon_name, 0)
                          : before;
    if (after > before)
      bought =
          UpgradeBought{cheapest->weapon_number, cheapest->inventory_name, cheapest_price, after};
  }
  if (Button* back = button_running(page->object(), "back_of_upgrade")) tap(world, &back->object());
  return bought;
}

bool shop_between_battles(Autoplay& bot) {
  World& world = bot.world();
  if (weapon_selection* page = world.find_object_of_type<weapon_selection>()) {
    if (buy_cheapest_upgrade(world)) bot.count_upgrade_bought();
    if (Button* back = button_running(page->object(), "back_pressed")) tap(world, &back->object());
    return true;
  }
  if (bot.press_button("weapon_selection_Pressed")) return false;
  return !bot.press_button("back_of_level_selection_pressed");
}

}  // namespace zx
