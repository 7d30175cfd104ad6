#pragma once

// The bot's shopping between battles: on the weapon page, the cheapest upgrade the coins pay
// for, bought on the page's stats page with taps, as a thumb would.

#include <optional>
#include <string>

namespace zx {

class Autoplay;
class World;

struct UpgradeBought {
  int weapon = 0;
  std::string stat;
  int price = 0;
  int level = 0;  // the level bought
};

// With the weapon page showing: opens the stats page of the weapon shown, taps the upgrade
// button of the cheapest row that the coin balance pays for (the first of equal ones), and
// goes back to the weapon page. Nothing is bought, and the page is left as it was, when no
// weapon page shows or no row is affordable. Every step is a tap on a button the player sees.
std::optional<UpgradeBought> buy_cheapest_upgrade(World& world);

// The bot's step in the menu between battles when it shops, one tap a frame: from the hub to
// the weapon page by its weapons button, the cheapest upgrade there, and back to the level
// page, where its way to the battle goes on. True when done (also when no way to the weapon
// page shows).
bool shop_between_battles(Autoplay& bot);

}  // namespace zx
