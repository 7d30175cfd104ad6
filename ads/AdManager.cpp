/*
 * Decides for each ad request whether a network video, a house ad or nothing is shown.
 * Interstitial requests pass the connection check and the release gate in ShowInterstitial, then a
 * per-screen method walks its priority list until one source takes the request. House ads and
 * banners are reached only through the static callback lists, so their components must subscribe
 * before a request can show anything. A rewarded video is remembered by placement in
 * show_rewarded, and video_finished later matches that placement to pay the waiting button.
 */
#include "ads/AdManager.h"

#include <algorithm>

#include "ads/Ads_Count_Analytics.h"
#include "ads/VidnetAds.h"
#include "ads/read_date.h"
#include "ads/reward_video_interface.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/device/device.h"
#include "platform/services/video_ad_network.h"

bool AdManager::IsBannerOnScreen = false;
AdCallbackList AdManager::On_Show_Custom_Interstitial;
AdCallbackList AdManager::On_Hide_Custom_Banner;
AdCallbackList AdManager::On_Show_Custom_Banner;

// ---- Callback lists ---------------------------------------------------------------------

AdCallbackList::Id AdCallbackList::add(zx::Ref<zx::Component> owner, std::function<void()> fn) {
  // Ids start at 1 and grow; clear() does not reset the counter, so an id handed out before a
  // clear cannot remove a later subscriber.
  const Id id = next_++;
  entries_.push_back({id, std::move(owner), std::move(fn)});
  return id;
}

// An id that is not in the list, such as the 0 a component holds before subscribing, removes
// nothing.
void AdCallbackList::remove(Id id) {
  std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
}

void AdCallbackList::invoke() {
  std::erase_if(entries_, [](const Entry& e) { return !e.owner; });
  // Taken after the purge of dead owners. With subscribers 1, 2 and 3, if 1 removes 2 and adds 4,
  // this call still runs 3, skips 2 and leaves 4 for the next invoke.
  const std::vector<Entry> copy = entries_;
  for (const Entry& e : copy) {
    // Removed by an earlier subscriber of this same call: not called any more.
    const bool still = std::any_of(entries_.begin(), entries_.end(),
                                   [&e](const Entry& x) { return x.id == e.id; });
    // The owner is tested again because an earlier subscriber may have destroyed it since the
    // purge.
    if (still && e.owner) e.fn();
  }
}

// Counts live owners only; entries of destroyed ones stay stored until the next invoke drops them.
size_t AdCallbackList::size() const {
  return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(),
                                           [](const Entry& e) { return bool(e.owner); }));
}

// ---- Ad manager -------------------------------------------------------------------------

void AdManager::reset_session() {
  IsBannerOnScreen = false;
  On_Show_Custom_Interstitial.clear();
  On_Hide_Custom_Banner.clear();
  On_Show_Custom_Banner.clear();
  // Closes the release gate again, so requests with DateChecker set show nothing until the flag is
  // raised.
  read_date::dev_release = false;
}

void AdManager::describe(zx::Describe<AdManager>& d) {
  d.static_field("IsBannerOnScreen", &IsBannerOnScreen)
      .field("IsAdmobAvailable", &AdManager::IsAdmobAvailable)
      .field("MainMenuInitPriority", &AdManager::MainMenuInitPriority)
      .field("LevelLoadInitPriority", &AdManager::LevelLoadInitPriority)
      .field("LevelEndInitPriority", &AdManager::LevelEndInitPriority)
      .field("PauseInitPriority", &AdManager::PauseInitPriority)
      .field("DoubleCoinsButtonObj", &AdManager::DoubleCoinsButtonObj)
      .op("InitializeAds", &AdManager::InitializeAds)
      .op("ShowInterstitial_MainMenu", &AdManager::ShowInterstitial_MainMenu)
      .op("ShowInterstitial_LevelLOad", &AdManager::ShowInterstitial_LevelLOad)
      .op("ShowInterstitial_LevelEnd", &AdManager::ShowInterstitial_LevelEnd)
      .op("ShowInterstitial_Pause", &AdManager::ShowInterstitial_Pause)
      .op("ShowBanner", &AdManager::ShowBanner)
      .op("HideBanner", &AdManager::HideBanner)
      .op("ShowRewardVideoAd_Victory", &AdManager::ShowRewardVideoAd_Victory)
      .op("ShowRewardVideoAd_NotEnoughCoins", &AdManager::ShowRewardVideoAd_NotEnoughCoins)
      .op("SHOW_Init", &AdManager::SHOW_Init)
      .op("SHOW_Banner_Test", &AdManager::SHOW_Banner_Test);
}

// Looked up on each call and null when the ad object has no such component, so every caller tests
// the result.
VidnetAds* AdManager::vidnet() const {
  return object().get_component<VidnetAds>();
}

// A world without a device service counts as offline.
bool AdManager::reachable() const {
  const auto* device = world().service<zx::Device>();
  return device && device->internet_reachable();
}

void AdManager::InitializeAds() {
  if (VidnetAds* v = vidnet()) v->InitializeVidnetAds();
}

// The connection check and the release gate live here and not in the per-screen methods, so
// calling one of those directly, as SHOW_Init does, skips both.
void AdManager::ShowInterstitial(int Pr_InitType, bool DateChecker) {
  if (!reachable()) return;
  if (DateChecker && !read_date::dev_release) return;
  switch (Pr_InitType) {
    case SettingsInterstitial:
    case ExitInterstitial:
      ShowInterstitial_MainMenu();
      break;
    case LevelStartInterstitial:
      ShowInterstitial_LevelLOad();
      break;
    case PauseInterstitial:
      ShowInterstitial_Pause();
      break;
    case LevelEndInterstitial:
      ShowInterstitial_LevelEnd();
      break;
    default:
      // SimpleInterstitial (5) and any unknown number go straight to the house ad without
      // consulting a priority list.
      show_custom_inst();
      break;
  }
}

void AdManager::ShowInterstitial_MainMenu() {
  if (VidnetAds* v = vidnet()) walk_priority(MainMenuInitPriority, v->InitPlacementId_MainMenu);
}

void AdManager::ShowInterstitial_LevelLOad() {
  if (VidnetAds* v = vidnet()) walk_priority(LevelLoadInitPriority, v->InitPlacementId_LevelStart);
}

void AdManager::ShowInterstitial_LevelEnd() {
  if (VidnetAds* v = vidnet()) walk_priority(LevelEndInitPriority, v->InitPlacementId_GameEnd);
}

// The pause interstitial is served from the level-start placement.
void AdManager::ShowInterstitial_Pause() {
  if (VidnetAds* v = vidnet()) walk_priority(PauseInitPriority, v->InitPlacementId_LevelStart);
}

// With {"Vidnet", "Admob", "Server"}, a ready placement is shown and counted and the walk ends;
// otherwise "Admob" already brings up the house ad and "Server" is not reached. An empty list, or
// one holding just "Vidnet" with nothing ready, shows nothing.
void AdManager::walk_priority(const std::vector<std::string>& priority,
                              const std::string& placement) {
  VidnetAds* v = vidnet();
  for (const std::string& source : priority) {
    if (source == "Vidnet") {
      if (v && v->IsPlacementReady(placement)) {
        v->Show(placement);
        count_ad("vidnet");
        return;
      }
      continue;
    }
    // No other network is wired in: every other source is the house interstitial.
    show_custom_inst();
    return;
  }
}

void AdManager::show_custom_inst() {
  On_Show_Custom_Interstitial.invoke();
}

void AdManager::ShowBanner(int) {
  // Offline, the request ends before HideBanner, so a banner already showing is left as it is.
  if (!reachable()) return;
  // Hiding comes first so that subscribers close the old banner before they are asked to show one
  // again.
  HideBanner();
  On_Show_Custom_Banner.invoke();
}

void AdManager::HideBanner() {
  // Cleared before the callbacks run, so a subscriber that reads the flag already sees false.
  IsBannerOnScreen = false;
  On_Hide_Custom_Banner.invoke();
}

bool AdManager::IsRewardedVideiLoaded_Victory() const {
  const VidnetAds* v = vidnet();
  return reachable() && v && v->IsPlacementReady(v->RewardVideoPlacementId_LevelEnd);
}

bool AdManager::IsRewardedVideiLoaded_NotEnoughCoins() const {
  const VidnetAds* v = vidnet();
  return reachable() && v && v->IsPlacementReady(v->RewardVideoPlacementId_NotEnoughCoins);
}

// The pending placement is emptied first, so a failed request leaves reward_video_requested()
// false and the late end of an earlier video pays nothing. For that reason the argument must not
// refer to reward_placement_ itself.
bool AdManager::show_rewarded(const std::string& placement) {
  reward_placement_.clear();
  VidnetAds* v = vidnet();
  if (!v || !v->IsPlacementReady(placement)) return false;
  v->Show(placement);
  reward_placement_ = placement;
  // Rewarded videos are counted under their own type, not under "vidnet".
  count_ad("reward");
  return true;
}

void AdManager::ShowRewardVideoAd_Victory() {
  const VidnetAds* v = vidnet();
  if (v && show_rewarded(v->RewardVideoPlacementId_LevelEnd)) return;
  // When no video starts, the button is dropped only if IsAdmobAvailable is false; the request for
  // missing coins below drops it in either case.
  if (!IsAdmobAvailable) DoubleCoinsButtonObj.reset();
}

void AdManager::ShowRewardVideoAd_NotEnoughCoins() {
  const VidnetAds* v = vidnet();
  if (v && show_rewarded(v->RewardVideoPlacementId_NotEnoughCoins)) return;
  DoubleCoinsButtonObj.reset();
}

void AdManager::SHOW_Init() {
  // Shows the level-end interstitial directly; no ads are initialized here.
  ShowInterstitial_LevelEnd();
}

void AdManager::SHOW_Banner_Test() {
  ShowBanner(SimpleBanner);
}

void AdManager::video_finished(const std::string& placement, bool finished) {
  // The empty test comes first so that an empty placement name cannot match the idle state.
  if (reward_placement_.empty() || placement != reward_placement_) return;
  // Cleared before the reward runs, so a second report for the same video fails the test above and
  // cannot pay twice.
  reward_placement_.clear();
  // Taken before paying: a reward that asks for another video registers anew.
  zx::Ref<zx::Object> button = std::move(DoubleCoinsButtonObj);
  // Empties the member whatever state the move left it in.
  DoubleCoinsButtonObj.reset();
  if (!button) return;
  auto* reward = button->get_component<reward_video_interface>();
  // A button without a reward component still ends the wait, but nothing is called.
  if (!reward) return;
  if (finished)
    reward->VideoAdCompleted();
  else
    reward->VideoAdNotCompleted();
}

void AdManager::count_ad(const char* type) {
  if (auto* counter = object().get_component<Ads_Count_Analytics>()) counter->Push_Ad_Data(type);
}
