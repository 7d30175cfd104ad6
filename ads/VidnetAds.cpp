#include "ads/VidnetAds.h"

#include "platform/core/world.h"
#include "platform/services/video_ad_network.h"

void VidnetAds::InitializeVidnetAds() {
  // The ad object lives for the whole run, and the network is set up once per run: a second
  // pass through the start-up scene must not set it up again.
  if (initialized_) return;
  initialized_ = true;
  TestingMode = world().development_build();
  if (auto* network = world().service<zx::VideoAdNetwork>())
    network->initialize(GameId, TestingMode);
}

void VidnetAds::describe(zx::Describe<VidnetAds>& d) {
  d.field("TestingMode", &VidnetAds::TestingMode)
      .field("GameId", &VidnetAds::GameId)
      .field("InitPlacementId_MainMenu", &VidnetAds::InitPlacementId_MainMenu)
      .field("InitPlacementId_GameEnd", &VidnetAds::InitPlacementId_GameEnd)
      .field("InitPlacementId_LevelStart", &VidnetAds::InitPlacementId_LevelStart)
      .field("RewardVideoPlacementId_LevelEnd", &VidnetAds::RewardVideoPlacementId_LevelEnd)
      .field("RewardVideoPlacementId_NotEnoughCoins",
             &VidnetAds::RewardVideoPlacementId_NotEnoughCoins)
      .op("InitializeVidnetAds", &VidnetAds::InitializeVidnetAds);
}
