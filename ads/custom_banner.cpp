/*
 * Shows one randomly chosen picture from a fixed list and opens links for its buttons. Each change
 * of picture first hides the whole list, then activates one entry. Links go through the house_ads
 * helpers, which ignore empty ones.
 */
#include "ads/custom_banner.h"

#include "ads/house_ads.h"
#include "ads/links.h"
#include "platform/core/object.h"
#include "platform/core/world.h"

void custom_banner::describe(zx::Describe<custom_banner>& d) {
  d.field("banners", &custom_banner::banners)
      .op("screen_change", &custom_banner::screen_change)
      .op("close_btn_banner", &custom_banner::close_btn_banner)
      .op("on_btn_banner", &custom_banner::on_btn_banner)
      .op("more_game_pressed_1", &custom_banner::more_game_pressed_1)
      .op("open_link", &custom_banner::open_link);
}

void custom_banner::on_enable() {
  object().set_tag("custom_banner");
  screen_change();
  ads_Object = house_ads::find_ads_obj(world());
  // It starts hidden; the page shows a picture when it changes screens.
  close_btn_banner();
}

void custom_banner::screen_change() {
  close_btn_banner();
  if (banners.empty()) return;
  // The upper bound of range is exclusive, so three banners give index 0, 1 or 2. An unset entry
  // that gets drawn leaves nothing showing.
  const zx::Ref<zx::Object>& shown =
      banners[world().cosmetic_random().range(0, static_cast<int>(banners.size()))];
  if (shown) shown->set_active(true);
}

void custom_banner::close_btn_banner() {
  for (const auto& b : banners)
    if (b) b->set_active(false);
}

// Both shows the banner and swaps it: the draw is repeated on each call and may pick the same
// picture again.
void custom_banner::on_btn_banner() {
  screen_change();
}

void custom_banner::more_game_pressed_1() {
  house_ads::open(world(), links::more_games_link1);
}

void custom_banner::open_link(std::string pkg_id) {
  // An unusable package id yields an empty link, so the press does nothing.
  house_ads::open(world(), house_ads::store_link(world(), pkg_id));
}
