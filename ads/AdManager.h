#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/scene/describe.h"

class VidnetAds;

// Interstitial request kinds, passed as integers.
enum INTERSTITIALTYPE {
  SettingsInterstitial = 0,
  ExitInterstitial = 1,
  LevelStartInterstitial = 2,
  PauseInterstitial = 3,
  LevelEndInterstitial = 4,
  SimpleInterstitial = 5,
};

// Banner request kinds, passed as integers; every kind shows the same house banner.
enum BANNERTYPE {
  LevelSelectionBanner = 0,
  LevelLoadBanner = 1,
  PauseBanner = 2,
  LevelEndBanner = 3,
  SimpleBanner = 4,
  NoBanner = 5,
};

// A list of subscribers, each called with nothing. A subscriber is kept with the handle of
// the component it belongs to: one whose component is gone is dropped instead of called, so
// a house ad that forgot to leave never runs on a destroyed scene.
class AdCallbackList {
 public:
  using Id = int;
  Id add(zx::Ref<zx::Component> owner, std::function<void()> fn);
  void remove(Id id);
  // Calls every live subscriber in the order of subscription. Walks a copy, so a subscriber
  // may subscribe or unsubscribe (itself or others) while it runs.
  void invoke();
  size_t size() const;
  void clear() { entries_.clear(); }

 private:
  struct Entry {
    Id id;
    zx::Ref<zx::Component> owner;
    std::function<void()> fn;
  };
  std::vector<Entry> entries_;
  Id next_ = 1;
};

// The one entry through which the game asks for ads. Lives on the persistent ad object and
// decides whether an ad may show (reachability, the release gate), which source serves it
// (the video-ad network or the house ads) and counts every network ad it shows.
class AdManager : public zx::Component {
  ZX_COMPONENT(AdManager)
 public:
  bool IsAdmobAvailable = true;
  std::vector<std::string> MainMenuInitPriority = {"Vidnet", "Server"};
  std::vector<std::string> LevelLoadInitPriority = {"Vidnet", "Admob", "Server"};
  std::vector<std::string> LevelEndInitPriority = {"Vidnet", "Server"};
  std::vector<std::string> PauseInitPriority = {"Vidnet", "Server"};
  // The reward button waiting for a finished video. A handle: it reads empty once the
  // button's scene is gone, so a late video pays nothing instead of touching a dead object.
  zx::Ref<zx::Object> DoubleCoinsButtonObj;

  static bool IsBannerOnScreen;
  static AdCallbackList On_Show_Custom_Interstitial;
  static AdCallbackList On_Hide_Custom_Banner;
  static AdCallbackList On_Show_Custom_Banner;
  // Back to the values at the start of the application (tests, a fresh session).
  static void reset_session();

  void InitializeAds();
  void ShowInterstitial(int Pr_InitType, bool DateChecker);
  void ShowInterstitial_MainMenu();
  void ShowInterstitial_LevelLOad();
  void ShowInterstitial_LevelEnd();
  void ShowInterstitial_Pause();
  static void show_custom_inst();
  void ShowBanner(int Pr_BannerType);
  void HideBanner();
  bool IsRewardedVideiLoaded_Victory() const;
  bool IsRewardedVideiLoaded_NotEnoughCoins() const;
  void ShowRewardVideoAd_Victory();
  void ShowRewardVideoAd_NotEnoughCoins();
  void SHOW_Init();
  void SHOW_Banner_Test();

  // True right after a rewarded-video request that really put a video on screen: only then
  // does a reward button wait for it.
  bool reward_video_requested() const { return !reward_placement_.empty(); }
  // From the network's finish callback. Only the end of the rewarded video shown for the
  // pending button counts: Finished pays it once, Skipped or Failed ends the wait unpaid; the
  // end of any other video (an interstitial) changes nothing.
  void video_finished(const std::string& placement, bool finished);

 private:
  VidnetAds* vidnet() const;
  bool reachable() const;
  void walk_priority(const std::vector<std::string>& priority, const std::string& placement);
  bool show_rewarded(const std::string& placement);
  void count_ad(const char* type);

  std::string reward_placement_;  // the rewarded video on screen, if any
};
