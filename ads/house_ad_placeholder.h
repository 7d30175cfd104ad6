#pragma once

#include "ads/AdManager.h"
#include "platform/scene/describe.h"

// Answers the ad manager's house-ad requests until the real house ads exist: it counts each
// request and shows a plain panel for the interstitial (with a close button) and a strip for
// the banner, so a player sees where they would appear.
class house_ad_placeholder : public zx::Component {
  ZX_COMPONENT(house_ad_placeholder)
 public:
  zx::Ref<zx::Object> interstitial_panel;
  zx::Ref<zx::Object> banner_panel;
  int interstitials_shown = 0;
  int banners_shown = 0;
  int banners_hidden = 0;

  void on_enable() override;
  void on_disable() override;

  void show_interstitial();
  void close_interstitial();
  void show_banner();
  void hide_banner();

 private:
  AdCallbackList::Id on_inst_ = 0, on_show_banner_ = 0, on_hide_banner_ = 0;
};
