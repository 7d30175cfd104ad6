// The autoplay bot playing the real game headless, from the start-up scene to the end of a
// battle, in-process through the same calls the command line makes, and once through the
// zorvex binary itself.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/autoplay.h"
#include "app/autoplay_lookups.h"
#include "app/driver.h"
#include "app/engine.h"
#include "app/registration.h"
#include "battle/GameManager.h"
#include "battle/InGameGUI.h"
#include "battle/PlayerTimer.h"
#include "enemies/EnemyWaveSystem.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/input/joystick.h"
#include "platform/input/touch_button.h"
#include "platform/input/touch_pad.h"
#include "platform/scene/scene_manager.h"
#include "platform/services/analytics.h"
#include "platform/services/video_ad_network.h"
#include "platform/storage/profile_store.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "player/FPSPlayer.h"
#include "player/InputControl.h"
#include "state/GameManager1.h"
#include "state/battle_session.h"
#include "state/game_data.h"
#include "tests/game_test_support.h"

namespace zx {
namespace {

namespace fs = std::filesystem;

// Simulated minutes a whole run may take before it counts as unfinished: start-up, menu,
// loading and a battle at 60 frames a second.
constexpr long long kFrameCap = 60LL * 60 * 8;

class Autoplaying : public ::testing::Test {
 protected:
  void SetUp() override { register_all_components(); }
  void TearDown() override {
    engine_.reset();
    test::reset_game_session();
  }
  // A new launch on a fresh profile, the bot in charge, as `zorvex --autoplay` starts.
  void launch(const AutoplaySettings& s, const std::string& profile_name = "profile.db") {
    engine_.reset();
    test::reset_game_session();
    EngineOptions o;
    o.profile_path = dir_ / profile_name;
    o.seed = s.seed;
    engine_ = std::make_unique<Engine>(o);
    ASSERT_TRUE(engine_->scenes().load_now("startup"));
    install_autoplay(engine_->world(), engine_->profile(), s);
  }
  // Plays to the end (or the cap) and reads the printed report back.
  int play(std::string& printed, long long frames = kFrameCap) {
    std::ostringstream out;
    const int code = run_autoplay(*engine_, frames, out);
    printed = out.str();
    return code;
  }

  test::TempFolder dir_{"autoplay_"};
  std::unique_ptr<Engine> engine_;
};

TEST(AutoplayOptions, ModeAndLevelAreReadStrictly) {
  struct Case {
    const char* mode;
    bool ok;
    AutoplayMode expected;
  };
  for (const Case& c :
       {Case{"campaign", true, AutoplayMode::Campaign},
        Case{"survival", true, AutoplayMode::Survival}, Case{"tdm", true, AutoplayMode::Tdm},
        Case{"TDM", false, {}}, Case{"", false, {}}, Case{"campaign ", false, {}}}) {
    AutoplaySettings s;
    s.mode = AutoplayMode::Survival;
    const std::string error = parse_autoplay_mode(c.mode, s);
    EXPECT_EQ(error.empty(), c.ok) << "'" << c.mode << "'";
    if (c.ok) {
      EXPECT_EQ(s.mode, c.expected) << c.mode;
    }
  }
  for (const char* bad : {"0", "-1", "1.5", "x", "", "1000", "99999999999"}) {
    AutoplaySettings s;
    EXPECT_FALSE(parse_autoplay_level(bad, s).empty()) << "'" << bad << "'";
    EXPECT_EQ(s.level, 1) << bad;
  }
  AutoplaySettings s;
  EXPECT_TRUE(parse_autoplay_level("7", s).empty());
  EXPECT_EQ(s.level, 7);
  EXPECT_EQ(s.skill, AutoplaySkill::average);  // the command line's default
  for (AutoplaySkill k : {AutoplaySkill::novice, AutoplaySkill::average, AutoplaySkill::expert,
                          AutoplaySkill::perfect}) {
    AutoplaySettings named;
    EXPECT_TRUE(parse_autoplay_skill(autoplay_skill_name(k), named).empty());
    EXPECT_EQ(named.skill, k);
  }
  for (const char* bad : {"bogus", "Expert", "", "perfect "}) {
    AutoplaySettings named;
    named.skill = AutoplaySkill::expert;
    EXPECT_EQ(parse_autoplay_skill(bad, named).rfind("--skill needs", 0), 0u) << bad;
    EXPECT_EQ(named.skill, AutoplaySkill::expert) << bad;
  }
}

TEST(AutoplayOptions, ReportIsOneKeyAndValueALine) {
  AutoplayReport r;
  r.mode = AutoplayMode::Tdm;
  r.level = 3;
  r.seed = 9;
  r.outcome = "lost";
  r.kills = 12;
  r.head_shots = 2;
  r.coins_before = 10;
  r.coins_after = 10;
  r.battle_time = 61.5;
  r.frames = 4200;
  r.skill = AutoplaySkill::expert;
  r.deaths = 2;
  r.damage_taken = 157.256;
  r.shots_fired = 40;
  r.hits = 13;
  EXPECT_EQ(r.text(),
            "mode: tdm\nlevel: 3\nseed: 9\noutcome: lost\nkills: 12\nhead_shots: 2\n"
            "coins_before: 10\ncoins_after: 10\nbattle_time: 61.50\nframes: 4200\n"
            "ads_shown: 0\ndouble_coins: none\nskill: expert\ndeaths: 2\n"
            "damage_taken: 157.26\nshots_fired: 40\nhits: 13\nhit_rate: 0.33\n");
  // No shot fired: no rate to divide by.
  r.shots_fired = r.hits = 0;
  EXPECT_NE(r.text().find("\nhits: 0\nhit_rate: 0.00\n"), std::string::npos) << r.text();
  EXPECT_TRUE(r.ended());
  for (const char* not_by_the_rules : {"unfinished", "timeout"}) {
    r.outcome = not_by_the_rules;
    EXPECT_FALSE(r.ended()) << not_by_the_rules;
  }
}

// The whole road: consent, menu, loading, start panel, the fight and the pay-out.
TEST_F(Autoplaying, WinsCampaignLevelOneOnAFreshProfileForEverySeedFromOneToTwenty) {
  std::string failed;
  for (uint64_t seed = 1; seed <= 20; ++seed) {
    AutoplaySettings s;
    s.skill = AutoplaySkill::perfect;
    s.seed = seed;
    launch(s, "profile_" + std::to_string(seed) + ".db");
    std::string printed;
    const int code = play(printed);
    const AutoplayReport r = find_autoplay(engine_->world())->report();
    std::string problems;
    auto check = [&](bool ok, const std::string& what) {
      if (!ok) problems += " " + what + ";";
    };
    check(code == 0, "exit code " + std::to_string(code));
    check(r.outcome == "won", "outcome " + r.outcome);
    check(r.mode == AutoplayMode::Campaign && r.level == 1, "not campaign level 1");
    check(r.kills > 0 && r.battle_time > 0.0, "no fight");
    check(r.coins_after > r.coins_before, "no coins paid");
    check(engine_->profile().get_int("total_coins", -1) == r.coins_after,
          "the Profile's coins differ from the report");
    check(engine_->profile().get_int("levels_unlocked", -1) == 2, "level 2 not unlocked");
    check(engine_->profile().get_int("PlayerConsent", -1) == 1, "the dialog was not answered");
    check(printed == r.text(), "the printed report differs");
    EXPECT_EQ(problems, "") << "seed " << seed << ":" << problems << "\n" << printed;
    if (r.outcome != "won") failed += " " + std::to_string(seed) + "(" + r.outcome + ")";
  }
  EXPECT_EQ(failed, "") << "seeds not won:" << failed;
}

// A team deathmatch may leave the blade chosen ("MyWeapon" 4, or 5 past the end of the
// table); the blade cannot reach a soldier up on a tower, so the bot takes a gun and the
// battle ends.
TEST_F(Autoplaying, TakesAGunWhenTheBladeChosenInTheProfileReachesNobody) {
  for (int choice : {4, 5}) {
    AutoplaySettings s;
    s.skill = AutoplaySkill::perfect;
    launch(s, "blade_" + std::to_string(choice) + ".db");
    engine_->profile().set_int("MyWeapon", choice);
    std::string printed;
    EXPECT_EQ(play(printed), 0) << "choice " << choice << "\n" << printed;
    EXPECT_EQ(find_autoplay(engine_->world())->report().outcome, "won") << printed;
  }
}

// Past its time limit a battle ends the run as a timeout: reported, never counted as ended.
TEST_F(Autoplaying, ABattlePastItsTimeLimitEndsTheRunAsATimeout) {
  for (const double limit : {1.0, 4.0}) {  // in the menu, in the fight
    AutoplaySettings s;
    s.skill = AutoplaySkill::perfect;
    s.battles = 2;
    s.battle_time_limit = limit;
    launch(s, "limit_" + std::to_string(static_cast<int>(limit)) + ".db");
    std::string printed;
    EXPECT_EQ(play(printed), 1) << printed;
    const Autoplay& bot = *find_autoplay(engine_->world());
    EXPECT_TRUE(bot.finished());
    ASSERT_EQ(bot.reports().size(), 1u) << printed;
    const AutoplayReport r = bot.report();
    EXPECT_EQ(r.outcome, "timeout") << printed;
    EXPECT_FALSE(r.ended());
    EXPECT_LE(r.frames, static_cast<long long>(limit * 60) + 2) << printed;
    EXPECT_NE(printed.find("outcome: timeout\n"), std::string::npos) << printed;
  }
}

// What the player would have seen, page by page: the scene, and in the menu the page that
// shows (the loading panel above all), each change once.
class RouteWatch : public Service {
 public:
  explicit RouteWatch(World& world) : world_(world) {}
  std::vector<std::string> route;
  void update(float) override {
    std::string here = world_.scenes().active_scene();
    if (here == "main_menu")
      for (const char* page :
           {"LoadingPanel", "WantToRate", "LanguagePage", "store_panel", "Character_Selection",
            "Weapon_Selection", "LevelSelection", "MainPage"})
        if (world_.find(std::string("Canvas/") + page)) {
          here += ":" + std::string(page);
          break;
        }
    if (here == "1" && world_.find("HUD/Results/Campaign")) here += ":results";
    if (route.empty() || route.back() != here) route.push_back(here);
  }

 private:
  World& world_;
};

// Two battles in a row on a fresh profile: level 1 from the campaign button, then the results'
// next button, the level page the menu opens on, and level 2's own button there.
TEST_F(Autoplaying, ARunOfBattlesGoesOnThroughTheResultsAndTheLevelPage) {
  AutoplaySettings s;
  s.skill = AutoplaySkill::perfect;
  s.seed = 1;
  s.battles = 2;
  launch(s);
  auto& watch = engine_->world().add_service<RouteWatch>(engine_->world());
  std::string printed;
  ASSERT_EQ(play(printed), 0) << printed;
  const std::vector<AutoplayReport> all = find_autoplay(engine_->world())->reports();
  ASSERT_EQ(all.size(), 2u) << printed;
  EXPECT_EQ(all[0].level, 1);
  EXPECT_EQ(all[1].level, 2);
  EXPECT_EQ(all[1].coins_before, all[0].coins_after);
  EXPECT_EQ(engine_->profile().get_int("levels_unlocked", 0), 3) << printed;
  EXPECT_EQ(printed.rfind("battle: 1\nmode: campaign\nlevel: 1\n", 0), 0u) << printed;
  EXPECT_NE(printed.find("\n\nbattle: 2\nmode: campaign\nlevel: 2\n"), std::string::npos)
      << printed;
  std::string route;
  for (const auto& r : watch.route) route += r + " > ";
  EXPECT_EQ(route,
            "startup > main_menu:LanguagePage > main_menu:LevelSelection > "
            "main_menu:LoadingPanel > 1 > 1:results > main_menu:LevelSelection > "
            "main_menu:Weapon_Selection > main_menu:Character_Selection > "
            "main_menu:LoadingPanel > 1 > 1:results > ");
}

// A step between battles (the store's shopping) runs in the menu until it says it is done,
// and the route goes on from the page it leaves: here the hub, after the level page's back.
TEST_F(Autoplaying, AStepBetweenBattlesRunsInTheMenuAndTheRouteGoesOnFromItsPage) {
  AutoplaySettings s;
  s.skill = AutoplaySkill::perfect;
  s.seed = 2;
  s.battles = 2;
  launch(s);
  int calls = 0;
  find_autoplay(engine_->world())->set_between_battles([&](Autoplay& bot) {
    bot.press_button("back_of_level_selection_pressed");
    return ++calls == 3;
  });
  auto& watch = engine_->world().add_service<RouteWatch>(engine_->world());
  std::string printed;
  ASSERT_EQ(play(printed), 0) << printed;
  EXPECT_EQ(calls, 3);
  std::string route;
  for (const auto& r : watch.route) route += r + " > ";
  EXPECT_NE(route.find("1:results > main_menu:LevelSelection > main_menu:MainPage > "
                       "main_menu:LevelSelection > main_menu:Weapon_Selection > "
                       "main_menu:Character_Selection > main_menu:LoadingPanel > 1"),
            std::string::npos)
      << route;
  EXPECT_EQ(find_autoplay(engine_->world())->reports().at(1).level, 2);
}

// Five battles in a row with shopping on: between battles the bot goes from the level page
// to the weapon page, buys the cheapest upgrade its coins pay for, and goes on; the coins it
// spends are what a battle's start finds missing from the last battle's end.
TEST_F(Autoplaying, AFiveBattleRunWithUpgradesSpendsCoins) {
  AutoplaySettings s;
  s.skill = AutoplaySkill::perfect;
  s.seed = 3;
  s.battles = 5;
  s.buy_upgrades = true;
  launch(s);
  std::string printed;
  ASSERT_EQ(play(printed), 0) << printed;
  const std::vector<AutoplayReport> all = find_autoplay(engine_->world())->reports();
  ASSERT_EQ(all.size(), 5u) << printed;
  int spent = 0;
  for (size_t i = 1; i < all.size(); ++i) spent += all[i - 1].coins_after - all[i].coins_before;
  EXPECT_GT(spent, 0) << printed;
  ASSERT_TRUE(all.back().upgrades_bought) << printed;
  EXPECT_GT(*all.back().upgrades_bought, 0) << printed;
  int levels = 0;
  for (const char* stat : {"clipsize", "damage", "stability"})
    levels += engine_->profile().get_int(std::string("weapon_1_") + stat, 1) - 1;
  EXPECT_EQ(levels, *all.back().upgrades_bought);
  EXPECT_NE(printed.find("upgrades_bought: "), std::string::npos);
}

// A shopping bot with coins to spend buys before its first battle too, on its way from the
// hub to the level page, and the battle starts with what is left.
TEST_F(Autoplaying, AShoppingBotBuysBeforeItsFirstBattle) {
  AutoplaySettings s;
  s.skill = AutoplaySkill::perfect;
  s.seed = 4;
  s.buy_upgrades = true;
  launch(s);
  engine_->profile().set_int("total_coins", 1000);
  auto& watch = engine_->world().add_service<RouteWatch>(engine_->world());
  std::string printed;
  ASSERT_EQ(play(printed), 0) << printed;
  const AutoplayReport r = find_autoplay(engine_->world())->report();
  EXPECT_EQ(r.coins_before, 700) << printed;
  EXPECT_EQ(r.upgrades_bought, std::optional<int>(1)) << printed;
  EXPECT_EQ(engine_->profile().get_int("weapon_1_stability", -1), 2);
  std::string route;
  for (const auto& step : watch.route) route += step + " > ";
  EXPECT_NE(route.find("main_menu:Weapon_Selection > "
                       "main_menu:LevelSelection > main_menu:LoadingPanel > 1"),
            std::string::npos)
      << route;
}

// Watches the battle HUD's on-screen controls every frame: how long each was held, and
// whether any finger but the bot's was on the screen. Optionally deafens the player's input
// state to the device, so that only what is written into it counts.
class ControlsWatch : public Service {
 public:
  explicit ControlsWatch(World& world) : world_(world) {}
  bool deafen = false;
  long long stick = 0, look = 0, fire = 0, mouse_finger = 0;
  void update(float) override {
    if (const auto* j = world_.find_object_of_type<Joystick>(); j && j->held()) ++stick;
    if (const auto* p = world_.find_object_of_type<TouchPad>(); p && p->held()) ++look;
    for (const TouchButton* b : world_.find_objects_of_type<TouchButton>())
      if (b->button == "Fire1" && b->held()) ++fire;
    Touch t;
    if (world_.service<Input>()->find_touch(Input::kMouseFinger, t)) ++mouse_finger;
    if (deafen && FPSPlayer::instance)
      if (auto* in = FPSPlayer::instance->object().get_component<InputControl>())
        in->readDevice = false;
  }

 private:
  World& world_;
};

// The bot's thumbs on the HUD: the stick, the look area and the fire button carry the whole
// fight, on fresh profiles (where the fire button first has to be brought up).
TEST_F(Autoplaying, WinsCampaignLevelOneThroughTheOnScreenControlsForEverySeedFromOneToTen) {
  std::string failed;
  for (uint64_t seed = 1; seed <= 10; ++seed) {
    AutoplaySettings s;
    s.skill = AutoplaySkill::perfect;
    s.seed = seed;
    s.touch = true;
    launch(s, "touch_" + std::to_string(seed) + ".db");
    auto& watch = engine_->world().add_service<ControlsWatch>(engine_->world());
    std::string printed;
    const int code = play(printed);
    const AutoplayReport r = find_autoplay(engine_->world())->report();
    EXPECT_EQ(code, 0) << "seed " << seed << "\n" << printed;
    EXPECT_GT(r.kills, 0) << "seed " << seed;
    EXPECT_GT(r.coins_after, r.coins_before) << "seed " << seed;
    EXPECT_GT(watch.stick, 60) << "seed " << seed;
    EXPECT_GT(watch.look, 60) << "seed " << seed;
    EXPECT_GT(watch.fire, 0) << "seed " << seed;
    EXPECT_EQ(watch.mouse_finger, 0) << "seed " << seed;
    if (r.outcome != "won") failed += " " + std::to_string(seed) + "(" + r.outcome + ")";
  }
  EXPECT_EQ(failed, "") << "seeds not won:" << failed;
}

// With the player's input state deaf to the screen, the touch bot cannot land a shot, while
// the bot writing the input state still wins: the touches are the only way its play goes in.
TEST_F(Autoplaying, TouchBotPlaysOnlyThroughTheScreen) {
  for (bool touch : {false, true}) {
    SCOPED_TRACE(touch ? "touch" : "input state");
    AutoplaySettings s;
    s.skill = AutoplaySkill::perfect;
    s.seed = 3;
    s.touch = touch;
    launch(s, touch ? "deaf_touch.db" : "deaf_direct.db");
    engine_->world().add_service<ControlsWatch>(engine_->world()).deafen = true;
    std::string printed;
    play(printed, 60LL * 60 * 3);
    const AutoplayReport r = find_autoplay(engine_->world())->report();
    if (touch) {
      EXPECT_EQ(r.kills, 0) << printed;
      EXPECT_NE(r.outcome, "won") << printed;
    } else {
      EXPECT_EQ(r.outcome, "won") << printed;
    }
  }
}

// What the bot keeps between frames: a destroyed button reads empty, a destroyed camera is
// looked up again, and forgetting (as the bot does on every scene load) finds the new scene's.
TEST_F(Autoplaying, KeptLookUpsPassOverTheDestroyedAndAreFoundAnewAfterASceneLoad) {
  AutoplaySettings quick;
  quick.skill = AutoplaySkill::perfect;
  launch(quick);
  World& world = engine_->world();
  AutoplayLookups lookups(world);
  const size_t startup_buttons = lookups.buttons().size();
  ASSERT_EQ(startup_buttons, world.find_objects_of_type<Button>(true).size());
  ASSERT_GT(startup_buttons, 0u);
  Object* camera = lookups.main_camera();
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera, world.find_with_tag("MainCamera"));

  Button* first = lookups.buttons().front().get();
  world.destroy(first->object());
  world.destroy(*camera);
  engine_->step();
  EXPECT_EQ(lookups.buttons().front().get(), nullptr);
  EXPECT_EQ(lookups.main_camera(), nullptr);
  Object& other = world.create_object("Other Camera");
  other.set_tag("MainCamera");
  EXPECT_EQ(lookups.main_camera(), &other);

  // Kept until a button is added: other components leave the list as it was (the destroyed
  // button's empty handle still first), a new button has it found again.
  other.add_component<Image>();
  EXPECT_EQ(lookups.buttons().front().get(), nullptr);
  Button* added = world.create_object("Added Button").add_component<Button>();
  EXPECT_EQ(lookups.buttons().size(), startup_buttons);
  EXPECT_NE(lookups.buttons().front().get(), nullptr);
  EXPECT_EQ(lookups.buttons().back().get(), added);

  ASSERT_TRUE(engine_->scenes().load_now("main_menu"));
  lookups.forget();
  std::vector<Button*> menu_buttons;
  for (const Ref<Button>& b : lookups.buttons()) menu_buttons.push_back(b.get());
  EXPECT_EQ(menu_buttons, world.find_objects_of_type<Button>(true));
  EXPECT_EQ(lookups.main_camera(), world.find_with_tag("MainCamera"));
}

TEST_F(Autoplaying, TeamDeathmatchEndsByItsRules) {
  AutoplaySettings s;
  s.skill = AutoplaySkill::perfect;
  s.mode = AutoplayMode::Tdm;
  s.seed = 3;
  launch(s);
  std::string printed;
  const int code = play(printed);
  SCOPED_TRACE(printed);
  const AutoplayReport r = find_autoplay(engine_->world())->report();
  EXPECT_EQ(code, 0);
  ASSERT_TRUE(r.outcome == "won" || r.outcome == "lost") << r.outcome;
  EXPECT_EQ(battle_session().ModeNum, 1);
  // Won at the kill target of the player's side, or lost at as many deaths.
  if (r.outcome == "won") {
    EXPECT_GE(battle_session().soldier_killed, battle_session().EnemiesTdm);
  } else {
    EXPECT_GE(battle_session().player_killed, battle_session().EnemiesTdm);
  }
}

// The ads of a battle's end: the level-end interstitial on the results and the defeat page,
// and on the results page the double-coins offer, which the bot takes once: its video pays
// the battle's coins a second time.
TEST_F(Autoplaying, WonAndLostBattlesShowTheirInterstitialsAndTheBotTakesTheOfferOnce) {
  for (const bool lose : {false, true}) {
    SCOPED_TRACE(lose ? "lost" : "won");
    AutoplaySettings s;
    s.skill = AutoplaySkill::perfect;
    launch(s, lose ? "lose.db" : "win.db");
    if (lose) {
      Driver driver(*engine_);
      std::ostringstream out, err;
      driver.set_output(out);
      driver.set_errors(err);
      std::istringstream script(
          "until scene 1 timeout 60\n"
          "wait 2\n"
          "call \"Player/FPS Player\" Die\n");
      ASSERT_EQ(driver.run(script, "lose"), 0) << err.str();
    }
    std::string printed;
    ASSERT_EQ(play(printed), 0) << printed;
    const AutoplayReport r = find_autoplay(engine_->world())->report();
    ASSERT_EQ(r.outcome, lose ? "lost" : "won") << printed;
    const auto& net = *engine_->world().service<VideoAdNetwork>();
    std::vector<std::string> expected = {"video"};
    if (!lose) expected.push_back("LevelEndRewardVideo");
    EXPECT_EQ(net.shown(), expected);
    EXPECT_EQ(r.ads_shown, static_cast<int>(expected.size()));
    EXPECT_EQ(r.double_coins, !lose);
    const auto& events = *engine_->world().service<Analytics>();
    EXPECT_EQ(events.count("ZRVX_For_Vidnet"), 1);
    EXPECT_EQ(events.count("ZRVX_For_Reward"), lose ? 0 : 1);
    if (!lose) {
      // Paid twice over: the doubled pay-out on the page is what the run earned.
      EXPECT_EQ(r.coins_after - r.coins_before, InGameGUI::instance->total_coins);
      EXPECT_TRUE(InGameGUI::instance->coins_doubled);
    }
    EXPECT_EQ(events.count("ZRVX_Level_no_1"), lose ? 1 : 0);
  }
}

// A script beside the bot shortens the countdown; every survival battle ends in victory.
TEST_F(Autoplaying, SurvivalEndsInVictoryWhenTheCountdownRunsOutForEverySeedFromOneToTen) {
  std::string failed;
  for (uint64_t seed = 1; seed <= 10; ++seed) {
    AutoplaySettings s;
    s.skill = AutoplaySkill::perfect;
    s.mode = AutoplayMode::Survival;
    s.seed = seed;
    launch(s, "survival_" + std::to_string(seed) + ".db");
    Driver driver(*engine_);
    std::ostringstream out, err;
    driver.set_output(out);
    driver.set_errors(err);
    std::istringstream script(
        "until scene 1 timeout 60\n"
        "set field \"Player/FPS Player\" PlayerTimer.maxTime 15\n");
    ASSERT_EQ(driver.run(script, "survival"), 0) << err.str();
    std::string printed;
    const int code = play(printed);
    const AutoplayReport r = find_autoplay(engine_->world())->report();
    EXPECT_EQ(code, 0) << "seed " << seed << "\n" << printed;
    EXPECT_EQ(r.mode, AutoplayMode::Survival);
    // The countdown of 15 s, then the victory pose ends the battle 0.7 s later; the pose
    // waits for a player in mid-hop (the bot hops when cover stops it) to land.
    EXPECT_GE(r.battle_time, 15.5) << "seed " << seed;
    EXPECT_LE(r.battle_time, 16.6) << "seed " << seed;
    EXPECT_GT(r.coins_after, r.coins_before) << "seed " << seed;
    if (r.outcome != "won") failed += " " + std::to_string(seed) + "(" + r.outcome + ")";
  }
  EXPECT_EQ(failed, "") << "seeds not won:" << failed;
}

TEST_F(Autoplaying, ScriptSwitchesTheBotOnAndOffAndPrintsItsReport) {
  EngineOptions o;
  o.profile_path = dir_ / "profile.db";
  engine_ = std::make_unique<Engine>(o);
  ASSERT_TRUE(engine_->scenes().load_now("startup"));
  Driver driver(*engine_);
  AutoplaySettings defaults;
  defaults.skill = AutoplaySkill::perfect;
  defaults.seed = 5;
  add_autoplay_command(driver, defaults);
  std::ostringstream out, err;
  driver.set_output(out);
  driver.set_errors(err);
  auto run = [&](const std::string& script) {
    std::istringstream in(script);
    return driver.run(in, "autoplay");
  };
  // The dialog waits for an answer while the bot is off, and gets one once it is on.
  ASSERT_EQ(run("frames 3\nexpect active Canvas/Dialog\nautoplay on tdm 2 expert\nframes 2\n"
                "expect inactive Canvas/Dialog\nexpect profile PlayerConsent == 1\n"
                "autoplay off\nautoplay report\n"),
            0)
      << err.str();
  EXPECT_NE(out.str().find("mode: tdm\nlevel: 2\nseed: 5\noutcome: unfinished\n"),
            std::string::npos)
      << out.str();
  EXPECT_NE(out.str().find("\nskill: expert\n"), std::string::npos) << out.str();
  for (const char* bad :
       {"autoplay", "autoplay sideways", "autoplay on tdm 0", "autoplay on tdm 1 2",
        "autoplay on expert tdm novice", "autoplay on tdm bogus", "autoplay on touch tdm touch",
        "autoplay off now"}) {
    err.str("");
    EXPECT_EQ(run(bad), 1) << bad;
    EXPECT_NE(err.str().find("usage: autoplay"), std::string::npos) << bad << ": " << err.str();
  }
}

TEST_F(Autoplaying, StaysOutOfTheFightWhileSwitchedOff) {
  AutoplaySettings s;
  s.skill = AutoplaySkill::perfect;
  s.seed = 2;
  launch(s);
  // Into the battle and a few seconds of fighting.
  for (int i = 0;
       i < kFrameCap && find_autoplay(engine_->world())->stage() != Autoplay::Stage::Fight; ++i)
    engine_->step();
  ASSERT_EQ(find_autoplay(engine_->world())->stage(), Autoplay::Stage::Fight);
  for (int i = 0; i < 240; ++i) engine_->step();
  set_autoplay_on(engine_->world(), false);
  InputControl* in = FPSPlayer::instance->object().get_component<InputControl>();
  ASSERT_NE(in, nullptr);
  EXPECT_FALSE(in->fireHold);
  EXPECT_EQ(in->moveX, 0.f);
  EXPECT_EQ(in->moveY, 0.f);
  for (int i = 0; i < 60; ++i) engine_->step();
  EXPECT_FALSE(in->fireHold);
  EXPECT_EQ(in->lookX, 0.f);
  std::ostringstream report;
  EXPECT_EQ(run_autoplay(*engine_, 0, report), 1);
  EXPECT_NE(report.str().find("outcome: unfinished"), std::string::npos) << report.str();
}

// Switched off mid-fight, the touch bot lifts every finger and the controls let go.
TEST_F(Autoplaying, TouchBotLiftsEveryFingerWhenSwitchedOff) {
  AutoplaySettings s;
  s.skill = AutoplaySkill::perfect;
  s.seed = 2;
  s.touch = true;
  launch(s);
  for (int i = 0;
       i < kFrameCap && find_autoplay(engine_->world())->stage() != Autoplay::Stage::Fight; ++i)
    engine_->step();
  ASSERT_EQ(find_autoplay(engine_->world())->stage(), Autoplay::Stage::Fight);
  for (int i = 0; i < 240; ++i) engine_->step();
  Input& input = *engine_->world().service<Input>();
  EXPECT_GE(input.touch_count(), 2);  // at least the stick's and the look area's thumbs
  set_autoplay_on(engine_->world(), false);
  for (int i = 0; i < 3; ++i) engine_->step();
  EXPECT_EQ(input.touch_count(), 0);
  EXPECT_FALSE(engine_->world().find_object_of_type<Joystick>()->held());
  EXPECT_FALSE(engine_->world().find_object_of_type<TouchPad>()->held());
  EXPECT_EQ(input.get_axis("Horizontal"), 0.f);
  EXPECT_EQ(input.get_axis("Vertical"), 0.f);
  EXPECT_FALSE(input.get_button("Fire1"));
}

#ifdef ZORVEX_BINARY
TEST_F(Autoplaying, CommandLinePlaysOneBattlePrintsTheReportAndExitsZero) {
  const fs::path profile = dir_ / "cli.db";
  const std::string cmd =
      std::string(ZORVEX_BINARY) +
      " --headless --autoplay --skill perfect --mode campaign --level 1 --seed 4 --frames " +
      std::to_string(kFrameCap) + " --profile '" + profile.string() + "' 2>&1";
  FILE* pipe = popen(cmd.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string printed;
  std::array<char, 512> buf{};
  while (size_t n = fread(buf.data(), 1, buf.size(), pipe)) printed.append(buf.data(), n);
  const int status = pclose(pipe);
  ASSERT_TRUE(WIFEXITED(status)) << printed;
  EXPECT_EQ(WEXITSTATUS(status), 0) << printed;
  EXPECT_EQ(printed.find("mode: campaign\nlevel: 1\nseed: 4\noutcome: won\nkills: "), 0u)
      << printed;
  for (const char* key : {"\nhead_shots: ", "\ncoins_before: 10\n",
                          "\ncoins_after: ", "\nbattle_time: ", "\nframes: "})
    EXPECT_NE(printed.find(key), std::string::npos) << key << "\n" << printed;
  // The pay-out reached the profile file the command line was given.
  EXPECT_GT(ProfileStore(profile).get_int("total_coins", 0), 10);
}
#endif

}  // namespace
}  // namespace zx
