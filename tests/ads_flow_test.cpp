// The ad layer played through the real start-up and battle scenes: the persistent ad object of
// the start-up scene, the scripted video-ad network, reachability and date of the device, and
// the analytics stand-in.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ads/AdManager.h"
#include "ads/Custom_Interstitial.h"
#include "ads/Get_Data_From_Server.h"
#include "ads/read_date.h"
#include "ads/read_date_starter.h"
#include "ads/reward_video_interface.h"
#include "app/driver.h"
#include "app/engine.h"
#include "app/game_commands.h"
#include "app/registration.h"
#include "battle/GameManager.h"
#include "battle/InGameGUI.h"
#include "enemies/AI.h"
#include "enemies/EnemyWaveSystem.h"
#include "menus/GiftPanelController.h"
#include "menus/main_menu_1.h"
#include "platform/anim/animator.h"
#include "platform/core/world.h"
#include "platform/device/device.h"
#include "platform/scene/scene_manager.h"
#include "platform/services/analytics.h"
#include "platform/services/video_ad_network.h"
#include "platform/storage/profile_store.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_events.h"
#include "player/FPSPlayer.h"
#include "player/PlayerWeapons.h"
#include "player/WeaponBehavior.h"
#include "state/battle_session.h"
#include "state/game_data.h"
#include "state/profile_keys.h"
#include "tests/game_test_support.h"
#include "tests/publisher_site.h"

namespace zx {
namespace {

using ::testing::AllOf;
using ::testing::AnyOfArray;
using ::testing::IsEmpty;
using ::testing::Not;

constexpr const char* kCode = "ZRVX";  // the account code the start-up scene's ad object holds

// A tappable button at `x` (canvas units from the centre) that calls `operation` on itself.
Object& make_button(World& w, Object& parent, const std::string& name, float x,
                    const std::string& operation) {
  Object& o = w.create_object(name, &parent.transform());
  o.set_layer(5);
  auto* rt = o.add_component<RectTransform>();
  rt->anchored_position = {x, 0.f};
  rt->size_delta = {100.f, 60.f};
  o.add_component<Image>();
  Binding b;
  b.target = o.ref();
  b.operation = operation;
  o.add_component<Button>()->on_click.push_back(b);
  return o;
}

struct Launch {
  std::string date = "2026-12-24";
  bool dev = false;
  std::function<void(ProfileStore&)> profile = nullptr;
  std::string publisher = "";  // the publisher's site; none reached when empty
};

class AdsFlow : public ::testing::Test {
 protected:
  void SetUp() override { register_all_components(); }
  void TearDown() override {
    driver_.reset();
    engine_.reset();
    test::reset_game_session();
  }

  // A new run of the game on the same profile file, in the start-up scene with the consent
  // already answered, so the network is set up on the first frame.
  void launch(const Launch& l = {}) {
    driver_.reset();
    engine_.reset();
    test::reset_game_session();
    EngineOptions o;
    o.profile_path = dir_ / "profile.db";
    o.dev = l.dev;
    o.publisher_site = l.publisher;
    engine_ = std::make_unique<Engine>(o);
    engine_->world().set_development_build(l.dev);
    engine_->profile().set_int(keys::kPlayerConsent, 1);
    if (l.profile) l.profile(engine_->profile());
    device().set_utc_date(parse_utc_date(l.date));
    ASSERT_TRUE(engine_->scenes().load_now("startup"));
    driver_ = std::make_unique<Driver>(*engine_);
    add_service_commands(*driver_);
    driver_->set_output(out_);
    driver_->set_errors(err_);
    step();
  }
  // Straight from the start-up scene into battle scene "1" at that level; the ad object
  // comes along as it does through the menu.
  void battle(int level, int mode = 0) {
    battle_session().level_no = level;
    battle_session().ModeNum = mode;
    ASSERT_TRUE(engine_->scenes().load_now("1"));
    step(2);
  }
  void run(const std::string& script) {
    std::istringstream in(script);
    ASSERT_EQ(driver_->run(in, "scenario"), 0) << err_.str();
  }
  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine_->step();
  }
  void tap(const std::string& path) {
    Object* o = world().find(path);
    ASSERT_NE(o, nullptr) << path;
    const TapResult r = world().service<UiEvents>()->tap(*o);
    ASSERT_TRUE(r.ok) << path << ": " << r.error;
  }
  bool active(const std::string& path) {
    Object* o = world().find(path, true);
    return o && o->active_in_scene();
  }
  // Wins (or loses) the open battle and waits for its results (or defeat) page.
  void win() {
    tap("HUD/StartPanel/Start");
    step(5);
    GameManager::instance->CallGameWon();
    step(300);
    ASSERT_TRUE(active("HUD/Results")) << "no results page";
  }
  void lose() {
    tap("HUD/StartPanel/Start");
    step(5);
    FPSPlayer::instance->ApplyDamage(1e6f);
    step(300);
    ASSERT_TRUE(active("HUD/Defeat")) << "no defeat page";
  }

  World& world() { return engine_->world(); }
  ProfileStore& profile() { return engine_->profile(); }
  Device& device() { return *world().service<Device>(); }
  VideoAdNetwork& net() { return *world().service<VideoAdNetwork>(); }
  Analytics& analytics() { return *world().service<Analytics>(); }
  Object& ad_object() { return *world().find_with_tag("ads_obj"); }
  AdManager& ads() { return *ad_object().get_component<AdManager>(); }
  // The battle's or the menu's house interstitial.
  Custom_Interstitial& house() {
    return *world().find("HouseAds")->get_component<Custom_Interstitial>();
  }
  // Counts what the ad manager asks of the house banner from now on.
  struct BannerCalls {
    int shown = 0, hidden = 0;
  };
  std::shared_ptr<BannerCalls> count_banner_calls() {
    auto calls = std::make_shared<BannerCalls>();
    const Ref<Component> owner = ref_to(static_cast<Component&>(ads()));
    AdManager::On_Show_Custom_Banner.add(owner, [calls] { ++calls->shown; });
    AdManager::On_Hide_Custom_Banner.add(owner, [calls] { ++calls->hidden; });
    return calls;
  }
  int coins() { return profile().get_int(keys::kTotalCoins, 0); }

  test::TempFolder dir_{"ads_flow_"};
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<Driver> driver_;
  std::ostringstream out_, err_;
};

// ---- Release gate -------------------------------------------------------------------------

TEST_F(AdsFlow, TheReleaseGateOpensOnTheReleaseDayAndStaysOpenWhenTheClockGoesBack) {
  struct Case {
    const char* date;
    bool open;
  };
  // The release day is 2016-05-28; each run is a new installation.
  for (const Case c :
       {Case{"2016-05-27", false}, Case{"2016-04-30", false}, Case{"2015-12-31", false},
        Case{"2016-05-28", true}, Case{"2016-06-01", true}, Case{"2026-12-24", true}}) {
    std::filesystem::remove(dir_ / "profile.db");
    launch({.date = c.date});
    EXPECT_EQ(read_date::dev_release, c.open) << c.date;
    EXPECT_EQ(profile().get_int(keys::kDevRel, -1), c.open ? 1 : 0) << c.date;
  }
  // Released, then the device's clock is set back before the release: still released.
  launch({.date = "2014-01-01"});
  EXPECT_TRUE(read_date::dev_release);
  EXPECT_EQ(profile().get_int(keys::kDevRel, -1), 1);
}

TEST_F(AdsFlow, TheStartUpCheckHoldsBackOneCountryInAReleaseBuildOnly) {
  auto from = [](const char* country) {
    return [country](ProfileStore& p) { p.set_string(keys::kWhichCountry, country); };
  };
  // Its own flag only; the main gate stores the release whatever the country.
  launch({.profile = from("Pakistan")});
  EXPECT_FALSE(read_date_starter::dev_release);
  EXPECT_TRUE(read_date::dev_release);
  EXPECT_EQ(profile().get_int(keys::kDevRel, -1), 1);

  std::filesystem::remove(dir_ / "profile.db");
  launch({.dev = true, .profile = from("Pakistan")});
  EXPECT_TRUE(read_date_starter::dev_release);

  std::filesystem::remove(dir_ / "profile.db");
  launch({.profile = from("Pakistani")});
  EXPECT_TRUE(read_date_starter::dev_release);
}

// A development build sees its ads as released even before the release date.
TEST_F(AdsFlow, ADevelopmentBuildMovesTheReleaseBack) {
  launch({.date = "2012-01-01", .dev = true});
  EXPECT_TRUE(read_date::dev_release);
}

// Before the release the level-start interstitial (asked with the date check) is dropped;
// the pause and level-end ones go through.
TEST_F(AdsFlow, BeforeTheReleaseOnlyTheDateCheckedInterstitialsAreDropped) {
  launch({.date = "2016-05-01"});
  ASSERT_FALSE(read_date::dev_release);
  battle(2);
  EXPECT_TRUE(net().shown().empty());
  tap("HUD/StartPanel/Start");
  step();
  tap("HUD/InGame/GamePlay/PauseButton");
  ASSERT_EQ(net().shown().size(), 1u);
  EXPECT_EQ(net().shown()[0], "LevelStartInstAd");
  tap("HUD/PausePanel/Resume");
  step(3);
  GameManager::instance->CallGameWon();
  step(300);
  ASSERT_EQ(net().shown().size(), 2u);
  EXPECT_EQ(net().shown()[1], "video");
}

// ---- Reachability, priorities, fallback -----------------------------------------------------

TEST_F(AdsFlow, OfflineNoInterstitialNoBannerChangeAndNoRewardedVideo) {
  launch();
  run("net offline");
  const auto banner = count_banner_calls();
  battle(2);
  EXPECT_EQ(banner->shown, 0);
  EXPECT_FALSE(ads().IsRewardedVideiLoaded_Victory());
  EXPECT_FALSE(ads().IsRewardedVideiLoaded_NotEnoughCoins());
  win();
  EXPECT_TRUE(net().shown().empty());
  EXPECT_EQ(house().shown(), 0);
  EXPECT_EQ(banner->shown, 0);
  EXPECT_FALSE(active("HouseAds/Banner"));
  // Hiding still works; the double-coins offer is gone offline.
  EXPECT_GE(banner->hidden, 1);
  EXPECT_FALSE(active("HUD/Results/Campaign/Double"));
  EXPECT_EQ(analytics().count(std::string(kCode) + "_For_Vidnet"), 0);
}

TEST_F(AdsFlow, InterstitialsGoToTheNetworkWhenReadyAndToTheHouseAdOtherwise) {
  struct Case {
    std::vector<std::string> priority;
    bool ready;
    int network, house;
  };
  const std::vector<Case> cases = {
      {{"Vidnet", "Admob", "Server"}, true, 1, 0},
      {{"Vidnet", "Admob", "Server"}, false, 0, 1},
      {{"Server", "Vidnet"}, true, 0, 1},
      {{"Admob"}, true, 0, 1},
      {{"Vidnet"}, false, 0, 0},
      {{}, true, 0, 0},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(dir_ / "profile.db");
    launch();
    ads().LevelLoadInitPriority = c.priority;
    net().set_ready("LevelStartInstAd", c.ready);
    battle(2);
    EXPECT_EQ(static_cast<int>(net().shown().size()), c.network) << c.priority.size();
    EXPECT_EQ(house().shown(), c.house) << c.priority.size();
    EXPECT_EQ(active("HouseAds/Interstitial"), c.house == 1);
    // Every network ad shown is counted, from the first-run value on.
    EXPECT_EQ(analytics().count(std::string(kCode) + "_For_Vidnet"), c.network);
    EXPECT_EQ(profile().get_int(keys::kVidnetAdCount, 0), 1 + c.network);
  }
}

TEST_F(AdsFlow, LevelOneAsksNoInterstitialAndTheHouseAdClosesWithItsButton) {
  // The sample site's icons arrive at start-up, so the banner has games to show.
  test::SampleSite site;
  launch({.publisher = site.site});
  const Get_Data_From_Server* server = Get_Data_From_Server::find(world());
  ASSERT_NE(server, nullptr);
  for (int i = 0; i < 2500 && !server->NativeIconGot; ++i) {
    step();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(server->NativeIconGot);
  const std::vector<std::string> names(server->native_names.begin() + 1,
                                       server->native_names.end());
  battle(1);
  EXPECT_TRUE(net().shown().empty());
  EXPECT_EQ(house().shown(), 0);
  // The house banner shows a downloaded game while the battle waits and goes when it starts.
  EXPECT_TRUE(active("HouseAds/Banner"));
  EXPECT_THAT(world().find("HouseAds/Banner/Name")->get_component<Text>()->text,
              AllOf(Not(IsEmpty()), AnyOfArray(names)));
  tap("HUD/StartPanel/Start");
  EXPECT_FALSE(active("HouseAds/Banner"));

  run("ad ready video no");
  GameManager::instance->CallGameWon();
  step(300);
  EXPECT_TRUE(active("HouseAds/Interstitial"));
  // It covers the results page until closed.
  Object* dbl = world().find("HUD/Results/Campaign/Double");
  ASSERT_NE(dbl, nullptr);
  EXPECT_FALSE(world().service<UiEvents>()->tap(*dbl).ok);
  tap("HouseAds/Interstitial/Close");
  EXPECT_FALSE(active("HouseAds/Interstitial"));
  EXPECT_TRUE(world().service<UiEvents>()->tap(*dbl).ok);
}

// The menu's settings button asks for the main-menu interstitial through the ad manager,
// gated by the release date as every date-checked request is.
TEST_F(AdsFlow, TheMenuSettingsButtonShowsTheMainMenuInterstitialAfterTheRelease) {
  for (const bool released : {true, false}) {
    std::filesystem::remove(dir_ / "profile.db");
    // A returning player: no language picker over the hub.
    launch({.date = released ? "2026-12-24" : "2016-01-01",
            .profile = [](ProfileStore& p) { p.set_int("language_selected", 1); }});
    net().set_ready("MainMenuInstAd", true);
    ASSERT_TRUE(engine_->scenes().load_now("main_menu"));
    step(2);
    ASSERT_NE(main_menu_1::instance.get(), nullptr);
    ASSERT_TRUE(main_menu_1::instance->ads_obj) << "the menu finds the ad object";
    tap("Canvas/MainPage/Settings");
    step(3);
    EXPECT_EQ(net().shown().size(), released ? 1u : 0u) << released;
    if (released && !net().shown().empty()) {
      EXPECT_EQ(net().shown().front(), "MainMenuInstAd");
    }
  }
}

// The network answers on a later frame, never inside the call that asked.
TEST_F(AdsFlow, TheNetworkAnswersOnALaterFrame) {
  launch();
  battle(1);
  win();
  const int before = coins();
  tap("HUD/Results/Campaign/Double");
  ASSERT_EQ(net().shown().back(), "LevelEndRewardVideo");
  EXPECT_TRUE(net().showing());
  EXPECT_EQ(coins(), before);
  step();
  EXPECT_EQ(coins(), before);  // started
  step();
  EXPECT_FALSE(net().showing());
  EXPECT_GT(coins(), before);
}

// ---- Rewards --------------------------------------------------------------------------------

TEST_F(AdsFlow, DoubleCoinsArePaidOnceAndOnlyAfterAFinishedVideo) {
  struct Case {
    const char* next;
    bool paid;
  };
  for (const Case c : {Case{"finished", true}, Case{"skipped", false}, Case{"failed", false}}) {
    std::filesystem::remove(dir_ / "profile.db");
    launch();
    battle(1);
    win();
    const int pay_out = InGameGUI::instance->total_coins;
    const int before = coins();
    run(std::string("ad next ") + c.next);
    tap("HUD/Results/Campaign/Double");
    EXPECT_FALSE(active("HUD/Results/Campaign/Double")) << c.next;
    step(5);
    EXPECT_EQ(coins(), before + (c.paid ? pay_out : 0)) << c.next;
    EXPECT_EQ(active("HUD/Doubled"), c.paid) << c.next;
    EXPECT_EQ(analytics().count(std::string(kCode) + "_For_Reward"), 1) << c.next;
    // A later finished video of another kind pays nothing more.
    ads().ShowInterstitial(LevelEndInterstitial, false);
    step(5);
    EXPECT_EQ(coins(), before + (c.paid ? pay_out : 0)) << c.next;
    EXPECT_FALSE(ads().DoubleCoinsButtonObj) << c.next;
  }
}

// The player leaves the page while the video plays: its end finds the button gone and pays
// nothing, and nothing of the old battle is touched.
TEST_F(AdsFlow, ARewardWhoseButtonIsGoneWhenTheVideoEndsPaysNothing) {
  launch();
  battle(1);
  win();
  const int before = coins();
  tap("HUD/Results/Campaign/Double");
  ASSERT_TRUE(net().showing());
  battle(1);  // the scene is replaced before the network answers
  step(5);
  EXPECT_FALSE(net().showing());
  EXPECT_EQ(net().results().back(), AdResult::Finished);
  EXPECT_EQ(coins(), before);
  EXPECT_FALSE(ads().DoubleCoinsButtonObj);
}

TEST_F(AdsFlow, NoVideoReadyLeavesNothingPending) {
  launch();
  battle(1);
  win();
  const int before = coins();
  run("ad ready LevelEndRewardVideo no");
  tap("HUD/Results/Campaign/Double");
  EXPECT_TRUE(net().shown().back() != "LevelEndRewardVideo");
  EXPECT_FALSE(ads().DoubleCoinsButtonObj);
  run("ad ready LevelEndRewardVideo yes");
  ads().ShowInterstitial(LevelEndInterstitial, false);
  step(5);
  EXPECT_EQ(coins(), before);
}

// Menu reward buttons, set up as the menu pages set them, on the real ad object.
class RewardButtons : public AdsFlow {
 protected:
  reward_video_interface& button(const std::string& name,
                                 const std::function<void(reward_video_interface&)>& setup) {
    Object& canvas = *world().find("Canvas");
    Object& o = make_button(world(), canvas, name, -500.f + 110.f * static_cast<float>(made_++),
                            "double_coins_pressed");
    // Fields first, then enabled: as the scene loader does.
    o.set_active(false);
    auto* r = o.add_component<reward_video_interface>();
    setup(*r);
    Object& panel = world().create_object(name + " panel", &canvas.transform());
    panel.set_active(false);
    r->panel_to_enable_for_reward = panel.ref();
    o.set_active(true);
    step();
    return *r;
  }
  void press(reward_video_interface& r, const char* result = "finished") {
    run(std::string("ad next ") + result);
    tap("Canvas/" + r.object().name());
    step(3);
  }
  int made_ = 0;
};

// The coins panel of the real menu offers a coin gift for a watched video: paid once, after
// Finished only, and shown on the panel's gift page.
TEST_F(AdsFlow, TheMenuCoinsPanelGivesACoinGiftForAFinishedVideo) {
  launch({.profile = [](ProfileStore& p) { p.set_int("language_selected", 1); }});
  auto open_coins_panel = [&] {
    ASSERT_TRUE(engine_->scenes().load_now("main_menu"));
    step(2);
    tap("Canvas/MainPage/BuyCoins");
    step();
    ASSERT_TRUE(active("Canvas/nec_panel/FreeCoins"));
  };
  const int before = coins();
  open_coins_panel();
  run("ad next skipped");
  tap("Canvas/nec_panel/FreeCoins");
  step(5);
  EXPECT_EQ(coins(), before) << "a skipped video pays nothing";
  EXPECT_FALSE(active("Canvas/nec_panel/Gift"));
  // The offer is taken off when pressed; the next visit of the menu offers it again.
  EXPECT_FALSE(active("Canvas/nec_panel/FreeCoins"));

  open_coins_panel();
  run("ad next finished");
  tap("Canvas/nec_panel/FreeCoins");
  step(5);
  EXPECT_EQ(coins(), before + 50);
  ASSERT_TRUE(active("Canvas/nec_panel/Gift"));
  EXPECT_EQ(world().find("Canvas/nec_panel/Gift/Amount")->get_component<Text>()->text, "50");
  tap("Canvas/nec_panel/Gift/Close");
  EXPECT_FALSE(active("Canvas/nec_panel/Gift"));
  // Another video finishing later pays the gift no second time.
  ads().ShowInterstitial(LevelEndInterstitial, false);
  step(5);
  EXPECT_EQ(coins(), before + 50);
}

// The coin gift comes in the crate: the glow turns while it waits, then the crate's own
// animator opens it, and the next gift starts shut again.
TEST_F(AdsFlow, TheCoinGiftOpensItsCrateAfterTheWaitEveryTime) {
  launch({.profile = [](ProfileStore& p) { p.set_int("language_selected", 1); }});
  ASSERT_TRUE(engine_->scenes().load_now("main_menu"));
  step(2);
  const int before = coins();
  const std::string gift = "Canvas/nec_panel/Gift";
  auto sprite = [&](const std::string& path) {
    return world().find(path, true)->get_component<Image>()->sprite.name;
  };
  auto animator = [&](const std::string& path) {
    return world().find(path, true)->get_component<Animator>();
  };
  for (int visit = 1; visit <= 2; ++visit) {
    SCOPED_TRACE(visit);
    tap("Canvas/MainPage/BuyCoins");
    step();
    run("ad next finished");
    tap("Canvas/nec_panel/FreeCoins");
    step(3);
    ASSERT_TRUE(active(gift + "/Crate"));
    EXPECT_EQ(sprite(gift + "/Crate"), "gift_crate_closed");
    EXPECT_TRUE(animator(gift)->enabled());
    EXPECT_FALSE(animator(gift + "/Crate")->enabled());
    EXPECT_EQ(world().find(gift + "/Amount")->get_component<Text>()->text, "50");
    // Half a second of waiting shows both turns of the glow.
    std::vector<std::string> glows;
    for (int i = 0; i < 30; ++i) {
      step();
      if (glows.empty() || glows.back() != sprite(gift)) glows.push_back(sprite(gift));
    }
    EXPECT_GE(glows.size(), 3u);
    EXPECT_EQ(sprite(gift + "/Crate"), "gift_crate_closed");
    const float wait = world().find(gift)->get_component<GiftPanelController>()->time;
    step(static_cast<int>(wait * 60.f));
    EXPECT_FALSE(animator(gift)->enabled());
    ASSERT_TRUE(animator(gift + "/Crate")->enabled());
    EXPECT_EQ(sprite(gift + "/Crate"), "gift_crate_open");
    step(40);
    EXPECT_EQ(animator(gift + "/Crate")->current_state_name(), "Base Layer.crate_opened");
    tap(gift + "/Close");
    step();
    EXPECT_FALSE(active(gift));
    EXPECT_EQ(sprite(gift + "/Crate"), "gift_crate_closed");
    tap("Canvas/nec_panel/Ok");
    step();
    // The offer was taken off when pressed; a new visit of the menu offers it again.
    ASSERT_TRUE(engine_->scenes().load_now("main_menu"));
    step(2);
  }
  EXPECT_EQ(coins(), before + 100);
}

TEST_F(RewardButtons, EveryRewardKindIsPaidAfterAFinishedVideo) {
  launch();
  const int coins0 = coins();
  auto& gift = button("Gift", [](reward_video_interface& r) { r.is_any_panel_to_enable = true; });
  press(gift);
  EXPECT_EQ(coins(), coins0 + 10);
  EXPECT_TRUE(gift.panel_to_enable_for_reward->active_self());
  EXPECT_EQ(net().shown().back(), "AddCoinsRewardVideo");

  profile().set_int(keys::kLevelsUnlocked, 2);
  auto& levels = button("Levels", [](reward_video_interface& r) { r.IsUnlockLevels = true; });
  press(levels);
  EXPECT_EQ(profile().get_int(keys::kLevelsUnlocked, 0), 5);
  // Near the last level: no further than the levels that exist.
  profile().set_int(keys::kLevelsUnlocked, 9);
  levels.object().set_active(true);
  press(levels);
  EXPECT_EQ(profile().get_int(keys::kLevelsUnlocked, 0), 10);
}

// In the menu: weapon 4 is unlocked, equipped, and the weapon page closes.
TEST_F(RewardButtons, AWeaponUnlockEquipsItAndClosesTheWeaponPage) {
  launch();
  ASSERT_TRUE(engine_->scenes().load_now("main_menu"));
  step(2);
  ASSERT_NE(main_menu_1::instance.get(), nullptr);
  // The weapon page, or a stand-in where the menu does not have it yet.
  if (!main_menu_1::instance->Weapon_Selection)
    main_menu_1::instance->Weapon_Selection =
        world().create_object("Weapon_Selection", &world().find("Canvas")->transform()).ref();
  Object* page = main_menu_1::instance->Weapon_Selection.get();
  page->set_active(true);
  auto& weapon = button("Weapon", [](reward_video_interface& r) {
    r.IsUnlockCarsOrWeapons = true;
    r.num = 4;
  });
  press(weapon);
  EXPECT_EQ(profile().get_int(keys::weapons_unlocked(4), 0), 1);
  EXPECT_EQ(game_data::Instance(world()).get_ist_weapon_no(), 4);
  EXPECT_FALSE(page->active_self());
  EXPECT_TRUE(weapon.panel_to_enable_for_reward->active_self());
}

TEST_F(RewardButtons, AWeaponThatDoesNotExistIsNeitherUnlockedNorEquipped) {
  launch();
  for (int num : {0, -1, 6, 99}) {
    auto& w = button("Weapon" + std::to_string(num + 10), [num](reward_video_interface& r) {
      r.IsUnlockCarsOrWeapons = true;
      r.num = num;
    });
    press(w);
    EXPECT_EQ(profile().get_int(keys::weapons_unlocked(num), 0), 0) << num;
    EXPECT_FALSE(w.panel_to_enable_for_reward->active_self()) << num;
  }
}

TEST_F(RewardButtons, RandomGiftsStayInsideTheirRange) {
  launch();
  auto& gift = button("Gift", [](reward_video_interface& r) {
    r.is_any_panel_to_enable = true;
    r.random_coins_or_not = true;
  });
  std::vector<int> seen(11, 0);
  for (int i = 0; i < 60; ++i) {
    const int before = coins();
    gift.object().set_active(true);
    press(gift);
    const int got = coins() - before;
    ASSERT_GE(got, 0);
    ASSERT_LE(got, 9);
    ++seen[static_cast<size_t>(got)];
  }
  EXPECT_EQ(seen[10], 0);
  EXPECT_GT(std::count_if(seen.begin(), seen.end(), [](int n) { return n > 0; }), 3);
}

TEST_F(RewardButtons, OnlyTheButtonPressedLastIsPaid) {
  launch();
  auto& first = button("First", [](reward_video_interface& r) { r.is_any_panel_to_enable = true; });
  auto& second = button("Second", [](reward_video_interface& r) { r.IsUnlockLevels = true; });
  profile().set_int(keys::kLevelsUnlocked, 1);
  const int before = coins();
  // The first video fails to play (the network has it on screen already when the second
  // press comes, so only one can be watched); the second is watched.
  run("ad ready AddCoinsRewardVideo no");
  tap("Canvas/First");
  run("ad ready AddCoinsRewardVideo yes");
  tap("Canvas/Second");
  step(4);
  EXPECT_EQ(coins(), before);
  EXPECT_FALSE(first.panel_to_enable_for_reward->active_self());
  EXPECT_EQ(profile().get_int(keys::kLevelsUnlocked, 0), 4);
  EXPECT_TRUE(second.panel_to_enable_for_reward->active_self());
}

TEST_F(RewardButtons, OfflineEveryRewardButtonButGetAmmoHidesItself) {
  launch();
  run("net offline");
  auto& gift = button("Gift", [](reward_video_interface& r) { r.is_any_panel_to_enable = true; });
  EXPECT_FALSE(gift.object().active_self());
  Object& panel = world().create_object("Offer", &world().find("Canvas")->transform());
  auto& ammo = button("Ammo", [&panel](reward_video_interface& r) {
    r.IsGetAmmoButton = true;
    r.PanelToOffAfterAd_GetAmmo = panel.ref();
  });
  EXPECT_TRUE(ammo.object().active_self());
  EXPECT_FALSE(panel.active_self());
}

// ---- Get ammo in a battle ------------------------------------------------------------------

class GetAmmo : public AdsFlow {
 protected:
  // A get-ammo offer on the battle HUD, as a battle scene sets one up.
  void offer() {
    Object& hud = *world().find("HUD");
    Object& panel = world().create_object("AmmoOffer", &hud.transform());
    panel.set_layer(5);
    panel.add_component<RectTransform>()->size_delta = {300.f, 200.f};
    Object& o = make_button(world(), panel, "Watch", 0.f, "double_coins_pressed");
    // Fields first, then enabled: as the scene loader does.
    o.set_active(false);
    auto* r = o.add_component<reward_video_interface>();
    r->IsGetAmmoButton = true;
    r->PanelToOffAfterAd_GetAmmo = panel.ref();
    o.set_active(true);
    step();
  }
  std::vector<AI*> enemies() {
    std::vector<AI*> out;
    for (const auto& e : EnemyWaveSystem::instance->EnemySpawned)
      if (e)
        if (AI* ai = e->get_component_in_children<AI>(true)) out.push_back(ai);
    return out;
  }
  bool all_may_attack(bool may) {
    for (AI* ai : enemies())
      if (ai->IsAllowToAttack != may) return false;
    return !enemies().empty();
  }
  WeaponBehavior* in_hand() {
    PlayerWeapons* w = world().find_object_of_type<PlayerWeapons>();
    if (!w || w->currentWeapon < 0 || w->currentWeapon >= static_cast<int>(w->weaponOrder.size()))
      return nullptr;
    Object* o = w->weaponOrder[static_cast<size_t>(w->currentWeapon)].get();
    return o ? o->get_component<WeaponBehavior>() : nullptr;
  }
};

TEST_F(GetAmmo, EnemiesHoldFireOnlyWhileTheVideoPlaysAndTheWeaponInHandIsRefilled) {
  struct Case {
    const char* next;
    bool refilled;
  };
  for (const Case c : {Case{"finished", true}, Case{"skipped", false}, Case{"failed", false}}) {
    std::filesystem::remove(dir_ / "profile.db");
    launch();
    battle(1);
    tap("HUD/StartPanel/Start");
    step(120);
    offer();
    EnemyWaveSystem::instance->MakeEneiesAllowAttack();
    ASSERT_TRUE(all_may_attack(true)) << c.next;
    WeaponBehavior* weapon = in_hand();
    ASSERT_NE(weapon, nullptr);
    weapon->ammo = 0;
    run(std::string("ad next ") + c.next);
    tap("HUD/AmmoOffer/Watch");
    EXPECT_FALSE(active("HUD/AmmoOffer"));
    EXPECT_TRUE(all_may_attack(false)) << c.next;
    step(3);
    EXPECT_TRUE(all_may_attack(true)) << c.next;
    EXPECT_EQ(weapon->ammo, c.refilled ? weapon->GiveThisAmmoOnWatchAd : 0) << c.next;
  }
}

TEST_F(GetAmmo, WithoutAVideoTheEnemiesAreNeverStopped) {
  launch();
  run("ad ready LevelEndRewardVideo no");
  battle(1);
  tap("HUD/StartPanel/Start");
  step(120);
  // The offer is withdrawn when no video is ready.
  offer();
  EXPECT_FALSE(active("HUD/AmmoOffer"));
  // Ready when offered, gone by the press: the press shows nothing and stops nobody.
  run("ad ready LevelEndRewardVideo yes");
  world().find("HUD/AmmoOffer", true)->set_active(true);
  ASSERT_TRUE(active("HUD/AmmoOffer/Watch"));
  run("ad ready LevelEndRewardVideo no");
  EnemyWaveSystem::instance->MakeEneiesAllowAttack();
  const size_t shown = net().shown().size();
  tap("HUD/AmmoOffer/Watch");
  EXPECT_EQ(net().shown().size(), shown);
  EXPECT_TRUE(all_may_attack(true));
  EXPECT_FALSE(ads().DoubleCoinsButtonObj);
}

// ---- Reward buttons placed in the real scenes ------------------------------------------------

struct VideoEnd {
  const char* next;
  bool paid;
};
constexpr VideoEnd kVideoEnds[] = {{"finished", true}, {"skipped", false}, {"failed", false}};

// The level page offers three more levels for a watched video; the page shows them at once.
TEST_F(AdsFlow, TheLevelPageUnlocksThreeMoreLevelsForAFinishedVideo) {
  const std::string page = "Canvas/LevelSelection";
  for (const VideoEnd c : kVideoEnds) {
    SCOPED_TRACE(c.next);
    std::filesystem::remove(dir_ / "profile.db");
    launch({.profile = [](ProfileStore& p) {
      p.set_int("language_selected", 1);
      p.set_int(keys::kLevelsUnlocked, 2);
    }});
    ASSERT_TRUE(engine_->scenes().load_now("main_menu"));
    step(2);
    tap("Canvas/MainPage/Play");
    step();
    ASSERT_TRUE(active(page + "/UnlockLevels"));
    EXPECT_FALSE(active(page + "/Levels/Page/Level 5"));
    run(std::string("ad next ") + c.next);
    tap(page + "/UnlockLevels");
    EXPECT_FALSE(active(page + "/UnlockLevels")) << "taken off when pressed";
    step(5);
    EXPECT_EQ(net().shown().back(), "AddCoinsRewardVideo");
    EXPECT_EQ(profile().get_int(keys::kLevelsUnlocked, 0), c.paid ? 5 : 2);
    ASSERT_EQ(active(page + "/LevelsUnlocked"), c.paid);
    if (!c.paid) continue;
    tap(page + "/LevelsUnlocked/Ok");
    step();
    EXPECT_FALSE(active(page + "/LevelsUnlocked"));
    EXPECT_TRUE(active(page + "/Levels/Page/Level 5"));
    EXPECT_FALSE(active(page + "/Levels/Page/Lock 5"));
    EXPECT_FALSE(active(page + "/Levels/Page/Level 6"));
    // A later video pays nothing more.
    ads().ShowInterstitial(LevelEndInterstitial, false);
    step(5);
    EXPECT_EQ(profile().get_int(keys::kLevelsUnlocked, 0), 5);
  }
}

// A locked weapon's card offers it for a watched video: unlocked, equipped, and told on a panel
// outside the weapon page, which the unlock closes; its OK opens the page again.
TEST_F(AdsFlow, AWeaponCardUnlocksItsWeaponForAFinishedVideo) {
  const std::string weapons = "Canvas/Weapon_Selection";
  const std::string card = weapons + "/Models/Weapon 2";
  for (const VideoEnd c : kVideoEnds) {
    SCOPED_TRACE(c.next);
    std::filesystem::remove(dir_ / "profile.db");
    launch({.profile = [](ProfileStore& p) { p.set_int("language_selected", 1); }});
    ASSERT_TRUE(engine_->scenes().load_now("main_menu"));
    step(2);
    tap("Canvas/MainPage/Weapons");
    step();
    tap(weapons + "/Buttons/NextWeapon");
    step();
    ASSERT_TRUE(active(card + "/Locked/Video"));
    run(std::string("ad next ") + c.next);
    tap(card + "/Locked/Video");
    step(5);
    EXPECT_EQ(profile().get_int(keys::weapons_unlocked(2), 0), c.paid ? 1 : 0);
    EXPECT_EQ(game_data::Instance(world()).get_ist_weapon_no(), c.paid ? 2 : 1);
    EXPECT_EQ(active(weapons), !c.paid);
    ASSERT_EQ(active("Canvas/WeaponUnlocked"), c.paid);
    if (!c.paid) continue;
    tap("Canvas/WeaponUnlocked/Ok");
    step();
    EXPECT_FALSE(active("Canvas/WeaponUnlocked"));
    ASSERT_TRUE(active(weapons));
    EXPECT_TRUE(active(card + "/Unlocked/Equipped"));
    EXPECT_FALSE(active(card + "/Locked"));
  }
}

// The battle HUD offers ammunition for a video when the weapon in hand and its reserve are
// empty; the enemies hold fire only while the video plays; only Finished refills.
TEST_F(GetAmmo, TheHudOffersAmmoWhenTheWeaponInHandRunsDry) {
  const std::string offer = "HUD/InGame/GamePlay/AmmoOffer";
  for (const VideoEnd c : kVideoEnds) {
    SCOPED_TRACE(c.next);
    std::filesystem::remove(dir_ / "profile.db");
    launch();
    battle(1);
    tap("HUD/StartPanel/Start");
    step(120);
    EXPECT_FALSE(active(offer)) << "a loaded weapon needs no offer";
    WeaponBehavior* weapon = in_hand();
    ASSERT_NE(weapon, nullptr);
    weapon->bulletsLeft = 0;
    step(2);
    EXPECT_FALSE(active(offer)) << "the reserve can still reload it";
    weapon->ammo = 0;
    step(2);
    ASSERT_TRUE(active(offer));
    ASSERT_TRUE(all_may_attack(true));
    run(std::string("ad next ") + c.next);
    tap(offer + "/Watch");
    EXPECT_FALSE(active(offer));
    EXPECT_TRUE(all_may_attack(false));
    step(3);
    EXPECT_TRUE(all_may_attack(true));
    EXPECT_EQ(weapon->ammo, c.paid ? weapon->GiveThisAmmoOnWatchAd : 0);
    // Still dry after a video that did not pay: not offered again for the same emptying.
    step(10);
    EXPECT_FALSE(active(offer));
  }
}

TEST_F(GetAmmo, TheHudOfferIsDeclinedOrWithdrawnWithoutAVideo) {
  const std::string offer = "HUD/InGame/GamePlay/AmmoOffer";
  for (const bool ready : {true, false}) {
    SCOPED_TRACE(ready);
    std::filesystem::remove(dir_ / "profile.db");
    launch();
    run(std::string("ad ready LevelEndRewardVideo ") + (ready ? "yes" : "no"));
    battle(1);
    tap("HUD/StartPanel/Start");
    step(120);
    WeaponBehavior* weapon = in_hand();
    ASSERT_NE(weapon, nullptr);
    weapon->bulletsLeft = 0;
    weapon->ammo = 0;
    step(2);
    const size_t shown = net().shown().size();
    if (ready) {
      ASSERT_TRUE(active(offer));
      tap(offer + "/Close");
    }
    EXPECT_FALSE(active(offer));
    step(3);
    EXPECT_EQ(net().shown().size(), shown);
    EXPECT_TRUE(all_may_attack(true));
    EXPECT_EQ(weapon->ammo, 0);
    // Ammunition found again withdraws nothing more; running dry again offers it again.
    weapon->ammo = 5;
    step(2);
    weapon->ammo = 0;
    step(2);
    EXPECT_EQ(active(offer), ready);
  }
}

// ---- Analytics ------------------------------------------------------------------------------

TEST_F(AdsFlow, LevelStartFailAndCompleteAreReportedFromRealBattles) {
  launch();
  const std::string start = std::string(kCode) + "_Level_Start";
  const std::string complete = std::string(kCode) + "_Level_Complete";
  // Fresh install: level 2 before level 1 reports no start.
  battle(2);
  EXPECT_EQ(analytics().count(start), 0);
  battle(1);
  ASSERT_EQ(analytics().count(start), 1);
  EXPECT_EQ(analytics().events().back().params.at("level_number"), 1);
  EXPECT_EQ(profile().get_int(keys::kLevelStartCount, 0), 2);

  // Two defeats on level 1: the fail count rises from its first-run value.
  lose();
  battle(1);
  lose();
  std::vector<int> fails;
  for (const AnalyticsEvent& e : analytics().events())
    if (e.name == std::string(kCode) + "_Level_no_1")
      fails.push_back(e.params.at("_Fail_count_is"));
  EXPECT_EQ(fails, (std::vector<int>{1, 2}));
  EXPECT_EQ(analytics().count(complete), 0);

  // Winning the furthest level reports it, though the win raised "levels_unlocked" first.
  battle(1);
  win();
  ASSERT_EQ(analytics().count(complete), 1);
  EXPECT_EQ(profile().get_int(keys::kLevelsUnlocked, 0), 2);
  // A replay of level 1 reports nothing.
  battle(1);
  win();
  EXPECT_EQ(analytics().count(complete), 1);
  // A failure of level 6 is not counted.
  battle(6);
  lose();
  EXPECT_EQ(analytics().count(std::string(kCode) + "_Level_no_6"), 0);
}

TEST_F(AdsFlow, EventsAreKeptAsJsonLinesBesideTheProfile) {
  launch();
  battle(1);
  ASSERT_FALSE(analytics().events().empty());
  std::ifstream in(analytics().events_file());
  std::string line;
  int lines = 0;
  while (std::getline(in, line)) {
    const auto j = nlohmann::json::parse(line, nullptr, false);
    ASSERT_TRUE(j.is_object()) << line;
    EXPECT_TRUE(j["event"].is_string());
    EXPECT_TRUE(j["params"].is_object());
    ++lines;
  }
  EXPECT_EQ(lines, static_cast<int>(analytics().events().size()));
  EXPECT_EQ(analytics().events_file().parent_path(), dir_.path());
}

TEST_F(AdsFlow, AnAdTypeOutsideTheFourSendsNothing) {
  launch();
  const int before = static_cast<int>(analytics().events().size());
  ad_object().send_message("Push_Ad_Data", std::string("banner"));
  ad_object().send_message("Push_Ad_Data", std::string("home"));
  ASSERT_EQ(static_cast<int>(analytics().events().size()), before + 1);
  EXPECT_EQ(analytics().events().back().name, std::string(kCode) + "_For_Home");
  EXPECT_EQ(profile().get_int(keys::kHomeAdCount, 0), 2);
}

// ---- Driver commands -------------------------------------------------------------------------

TEST_F(AdsFlow, ScriptsSetTheNetworkTheDayAndReadWhatWasShown) {
  launch();
  run("date 2020-02-29\nnet offline\nad next skipped\nad ready video no\nad expect shown 0");
  EXPECT_EQ(device().utc_date(), (UtcDate{2020, 2, 29}));
  EXPECT_FALSE(device().internet_reachable());
  EXPECT_FALSE(net().is_ready("video"));
  run("net online\nad ready video yes\ncall Ads ShowInterstitial_LevelEnd\nframes 3\n"
      "ad expect shown 1\nanalytics expect ZRVX_For_Vidnet 1");
  EXPECT_EQ(net().results(), std::vector<AdResult>{AdResult::Skipped});
  out_.str("");
  run("ad dump");
  EXPECT_NE(out_.str().find("shown video:skipped"), std::string::npos) << out_.str();
  for (const char* bad :
       {"date 2021-02-29", "date 2021-13-01", "date 21-01-01", "date 2021-1-01", "net maybe",
        "ad next watched", "ad ready video", "ad close", "ad expect shown 2",
        "analytics expect ZRVX_For_Vidnet 5", "analytics expect x"}) {
    std::istringstream in(bad);
    err_.str("");
    EXPECT_NE(driver_->run(in, "bad"), 0) << bad;
  }
}

// ---- Callback lists -----------------------------------------------------------------------

TEST(AdCallbackList, DeadSubscribersAreDroppedAndTheListMayChangeWhileItIsWalked) {
  World w;
  Object& a = w.create_object("a");
  Object& b = w.create_object("b");
  auto* ca = a.add_component<AdManager>();
  auto* cb = b.add_component<AdManager>();
  AdCallbackList list;
  std::vector<std::string> calls;
  AdCallbackList::Id second = 0;
  list.add(ca->ref(), [&] {
    calls.push_back("a");
    list.remove(second);  // unsubscribes a later one during the walk
    list.add(ca->ref(), [&] { calls.push_back("late"); });
  });
  second = list.add(cb->ref(), [&] { calls.push_back("b"); });
  list.invoke();
  EXPECT_EQ(calls, std::vector<std::string>{"a"});
  calls.clear();
  w.destroy(a);
  w.step(1 / 60.f);
  list.invoke();
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(list.size(), 0u);
}

}  // namespace
}  // namespace zx
