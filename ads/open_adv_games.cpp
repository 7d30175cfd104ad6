#include "ads/open_adv_games.h"

#include "ads/house_ads.h"
#include "platform/core/world.h"

void open_adv_games::describe(zx::Describe<open_adv_games>& d) {
  d.op("open_link", &open_adv_games::open_link);
}

// The desktop and headless builds stand where the Android store is the one asked.
void open_adv_games::open_link(std::string pkg_id) {
  house_ads::open(world(), house_ads::store_link(world(), pkg_id));
}
