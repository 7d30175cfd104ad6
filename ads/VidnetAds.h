#pragma once

#include <string>

#include "platform/scene/describe.h"
#include "platform/services/video_ad_network.h"

// The game's adapter to the video-ad network: its settings, its initialisation, placement
// readiness and showing, and the network's listener callbacks.
class VidnetAds : public zx::Component, public zx::VideoAdListener {
  ZX_COMPONENT(VidnetAds)
 public:
  bool TestingMode = false;
  std::string GameId = "zorvex-0001";
  std::string InitPlacementId_MainMenu = "MainMenuInstAd";
  std::string InitPlacementId_GameEnd = "video";
  std::string InitPlacementId_LevelStart = "LevelStartInstAd";
  std::string RewardVideoPlacementId_LevelEnd = "LevelEndRewardVideo";
  std::string RewardVideoPlacementId_NotEnoughCoins = "AddCoinsRewardVideo";

  void InitializeVidnetAds();
  bool IsPlacementReady(const std::string& placement) const;
  void Show(const std::string& placement);

  // The network's callbacks; only the finish matters to the game.
  void on_ad_ready(const std::string&) override {}
  void on_ad_error(const std::string&) override {}
  void on_ad_start(const std::string&) override {}
  void on_ad_finish(const std::string& placement, zx::AdResult result) override;

 private:
  zx::VideoAdNetwork* network() const;
  bool initialized_ = false;
};
