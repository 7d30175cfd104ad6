/*
 * Stands in for house ads by answering three AdManager callbacks with plain panels and counters.
 * The subscriptions last from enable to disable, and their ids are kept in between so that exactly
 * these entries can be removed. The show and hide methods are also exposed as operations, so they
 * can run without the ad manager.
 */
#include "ads/house_ad_placeholder.h"

#include "platform/core/object.h"

void house_ad_placeholder::describe(zx::Describe<house_ad_placeholder>& d) {
  d.field("interstitial_panel", &house_ad_placeholder::interstitial_panel)
      .field("banner_panel", &house_ad_placeholder::banner_panel)
      .field("interstitials_shown", &house_ad_placeholder::interstitials_shown)
      .field("banners_shown", &house_ad_placeholder::banners_shown)
      .field("banners_hidden", &house_ad_placeholder::banners_hidden)
      .op("show_interstitial", &house_ad_placeholder::show_interstitial)
      .op("close_interstitial", &house_ad_placeholder::close_interstitial)
      .op("show_banner", &house_ad_placeholder::show_banner)
      .op("hide_banner", &house_ad_placeholder::hide_banner);
}

void house_ad_placeholder::on_enable() {
  const zx::Ref<zx::Component> self = ref();
  on_inst_ = AdManager::On_Show_Custom_Interstitial.add(self, [this] { show_interstitial(); });
  on_show_banner_ = AdManager::On_Show_Custom_Banner.add(self, [this] { show_banner(); });
  on_hide_banner_ = AdManager::On_Hide_Custom_Banner.add(self, [this] { hide_banner(); });
}

void house_ad_placeholder::on_disable() {
  // Left in the static lists, these callbacks would still point at this component after it was
  // disabled.
  AdManager::On_Show_Custom_Interstitial.remove(on_inst_);
  AdManager::On_Show_Custom_Banner.remove(on_show_banner_);
  AdManager::On_Hide_Custom_Banner.remove(on_hide_banner_);
}

void house_ad_placeholder::show_interstitial() {
  // Counted before the panel is checked, so requests are recorded even when no panel is assigned.
  ++interstitials_shown;
  if (interstitial_panel) interstitial_panel->set_active(true);
}

void house_ad_placeholder::close_interstitial() {
  // Closing has no counter: it answers the player's button, not a request from the ad manager.
  if (interstitial_panel) interstitial_panel->set_active(false);
}

void house_ad_placeholder::show_banner() {
  ++banners_shown;
  if (banner_panel) banner_panel->set_active(true);
}

void house_ad_placeholder::hide_banner() {
  // Counts hide requests, not visible changes, so hiding an already hidden strip adds one too.
  ++banners_hidden;
  if (banner_panel) banner_panel->set_active(false);
}
