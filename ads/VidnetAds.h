#pragma once

#include <string>

#include "platform/scene/describe.h"

// The game's adapter to the video-ad network: its settings and its initialisation. Placements
// and the network's callbacks grow here with the ad manager.
class VidnetAds : public zx::Component {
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

 private:
  bool initialized_ = false;
};
