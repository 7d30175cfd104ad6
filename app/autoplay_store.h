#pragma once

// The bot's shopping in the menu, before the first battle and between battles: on the weapon
// page, the cheapest upgrade of any owned weapon that the coins pay for, bought on the page's
// stats page with taps, as a thumb would.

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

// With the weapon page showing: goes round the owned weapons with the page's next button,
// opening each one's stats page, then taps the upgrade button of the cheapest row that the
// coin balance pays for (the first of equal ones, counting from the weapon shown) and goes
// back to the weapon page and the weapon it showed. Nothing is bought when no weapon page
// shows or no row is affordable. Every step is a tap on a button the player sees.
std::optional<UpgradeBought> buy_cheapest_upgrade(World& world);

// The bot's step in the menu before each battle when it shops, one tap a frame: from the hub
// (or the level page) to the weapon page by the hub's weapons button, the cheapest upgrade
// there, and back to the level page, where its way to the battle goes on. True when done
// (also when no way to the weapon page shows).
bool shop_between_battles(Autoplay& bot);

}  // namespace zx
