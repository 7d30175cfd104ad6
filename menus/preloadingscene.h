#pragma once

#include <memory>

#include "platform/scene/describe.h"
#include "platform/scene/scene_manager.h"

// The start-up scene's controller: asks once for the advertising consent, hands it to the ad
// network, fills the first-run Profile values and loads the main menu behind the progress bar.
class preloadingscene : public zx::Component {
  ZX_COMPONENT(preloadingscene)
 public:
  bool can_show_direct_rate_us = false;
  static bool ignore_country;
  bool can_ignour_country = false;
  bool doNotIncreaseCoins = false;
  bool doNotAlterDateChecker = false;
  zx::Ref<zx::Object> ads_obj;
  zx::Ref<zx::Object> loading_panel;
  zx::Ref<zx::Object> dialog;
  std::shared_ptr<zx::LoadOperation> asyncOperation;
  zx::Ref<zx::Object> date_checker;
  int default_coins = 10;

  void awake() override;
  void start() override;

  void yes_consent(int temp);
  void consent_taken();
  void start_loading();
  void now_start();
  void MakeTestingModeEnable();
  // The first-run routine: creates the basic Profile keys that are still absent.
  void set_player_prefs();

 private:
  bool answered_ = false;
};
