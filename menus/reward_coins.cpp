/*
 * Lets the reward panel stand in for the page that is open. Enabling it hides that page and
 * remembers it in prev_panel; OK hides the panel, brings the page back, picks the banner to suit
 * it and refreshes the shop labels.
 */
#include "menus/reward_coins.h"

#include "menus/shop.h"
#include "platform/core/world.h"

namespace {
constexpr int kLevelSelectionBanner = 0;
constexpr int kSimpleBanner = 4;
}  // namespace

void reward_coins::describe(zx::Describe<reward_coins>& d) {
  using R = reward_coins;
  d.field("main_menu_panel", &R::main_menu_panel)
      .field("setting_menu_panel", &R::setting_menu_panel)
      .field("level_selection_panel", &R::level_selection_panel)
      .field("character_Selection", &R::character_Selection)
      .field("nec_panel", &R::nec_panel)
      .field("prev_panel", &R::prev_panel)
      .field("ads_obj", &R::ads_obj)
      .op("set_prev_panel", &R::set_prev_panel)
      .op("ok_pressed", &R::ok_pressed);
}

void reward_coins::on_enable() {
  if (zx::Object* ads = world().find_with_tag("ads_obj")) ads_obj = ads->ref();
  // If several pages are active, all of them are hidden but only the last in this order is
  // remembered. If none is active, prev_panel keeps its earlier value.
  for (const zx::Ref<zx::Object>* page :
       {&main_menu_panel, &setting_menu_panel, &level_selection_panel, &character_Selection,
        &nec_panel}) {
    if (*page && (*page)->active_in_scene()) {
      prev_panel = *page;
      (*page)->set_active(false);
    }
  }
}

void reward_coins::set_prev_panel(zx::Ref<zx::Object> setter_obj) {
  prev_panel = setter_obj;
}

void reward_coins::ok_pressed() {
  object().set_active(false);
  shop::set_active(prev_panel, true);
  // The page must already be showing again, because the active page decides the banner: none on
  // the main menu, one kind on level selection and another elsewhere.
  if (ads_obj) {
    if (main_menu_panel && main_menu_panel->active_in_scene())
      ads_obj->send_message("HideBanner");
    else
      ads_obj->send_message("ShowBanner",
                            level_selection_panel && level_selection_panel->active_in_scene()
                                ? kLevelSelectionBanner
                                : kSimpleBanner);
  }
  shop::refresh_labels(world());
}
