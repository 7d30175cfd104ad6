/*
 * Connects the ad object to the video-ad network service, which is looked up afresh on each call
 * and may be absent. Initialisation registers this component as listener; a finished video then
 * comes back through on_ad_finish and goes on to the AdManager on the same object.
 */
#include "ads/VidnetAds.h"

#include "ads/AdManager.h"
#include "platform/core/object.h"
#include "platform/core/world.h"

void VidnetAds::InitializeVidnetAds() {
  // The ad object lives for the whole run, and the network is set up once per run: a second
  // pass through the start-up scene must not set it up again.
  if (initialized_) return;
  // Set before the network is looked up, so a run without one does not try again either.
  initialized_ = true;
  TestingMode = world().development_build();
  if (zx::VideoAdNetwork* n = network()) {
    // The listener goes in before initialize, so callbacks raised during set-up already have a
    // receiver.
    n->set_listener(ref(), this);
    n->initialize(GameId, TestingMode);
  }
}

zx::VideoAdNetwork* VidnetAds::network() const {
  return world().service<zx::VideoAdNetwork>();
}

bool VidnetAds::IsPlacementReady(const std::string& placement) const {
  const zx::VideoAdNetwork* n = network();
  return n && n->is_ready(placement);
}

void VidnetAds::Show(const std::string& placement) {
  if (zx::VideoAdNetwork* n = network()) n->show(placement);
}

void VidnetAds::on_ad_finish(const std::string& placement, zx::AdResult result) {
  // Any result other than Finished reaches the manager as false.
  if (AdManager* ads = object().get_component<AdManager>())
    ads->video_finished(placement, result == zx::AdResult::Finished);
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
