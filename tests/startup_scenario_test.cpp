// The real start-up and menu scenes, played headless through the script driver.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sstream>

#include "app/driver.h"
#include "app/engine.h"
#include "app/game_commands.h"
#include "app/registration.h"
#include "battle/GameManager.h"
#include "battle/InGameGUI.h"
#include "battle/game_starter.h"
#include "menus/main_menu_1.h"
#include "menus/preloadingscene.h"
#include "platform/core/world.h"
#include "platform/scene/scene_manager.h"
#include "platform/storage/profile_store.h"
#include "platform/ui/image.h"
#include "platform/ui/localization.h"
#include "platform/ui/text.h"
#include "state/GameManager1.h"
#include "state/battle_session.h"
#include "state/game_data.h"
#include "tests/game_test_support.h"

namespace zx {
namespace {

namespace fs = std::filesystem;

// Rides on the ad object and writes down the banner requests that reach it.
class AdRequests : public Component {
  ZX_COMPONENT(AdRequests)
 public:
  // Requests in the order they came, with the banner type written into the text, so one comparison
  // checks count, order and arguments.
  std::vector<std::string> heard;
  void ShowBanner(int type) { heard.push_back("ShowBanner " + std::to_string(type)); }
  void HideBanner() { heard.push_back("HideBanner"); }
};
// The operations are registered under the names the requests use, which is how a request made by
// name finds this component.
void AdRequests::describe(Describe<AdRequests>& d) {
  d.op("ShowBanner", &AdRequests::ShowBanner).op("HideBanner", &AdRequests::HideBanner);
}

// SetUp builds no engine; each test calls launch itself. The folder lasts for the whole test, so a
// second launch finds the profile the first one left and plays as a later run.
class Startup : public ::testing::Test {
 protected:
  void SetUp() override { register_all_components(); }
  void TearDown() override {
    // The driver was built on a reference to the engine, so it has to go first.
    driver_.reset();
    engine_.reset();
  }
  // A new launch of the game on the same profile file.
  void launch(const std::string& scene = "startup", bool dev = false) {
    driver_.reset();
    engine_.reset();
    // These statics would outlive the old engine. Clearing them makes the launch start as a new
    // process would, with nothing carried over but the profile file.
    GameManager::reset_session();
    GameManager1::reset_session();
    game_data::mInstance.reset();
    EngineOptions o;
    o.profile_path = dir_ / "profile.db";
    o.dev = dev;
    engine_ = std::make_unique<Engine>(o);
    engine_->world().set_development_build(dev);
    // A failed ASSERT in a helper ends the helper, not the test that called it.
    ASSERT_TRUE(engine_->scenes().load_now(scene));
    driver_ = std::make_unique<Driver>(*engine_);
    add_service_commands(*driver_);
    driver_->set_output(out_);
    driver_->set_errors(err_);
  }
  // Plays a script of commands and expectations, one to a line. A result other than 0 fails the
  // test and prints what the driver wrote to its error stream.
  void run(const std::string& script) {
    std::istringstream in(script);
    ASSERT_EQ(driver_->run(in, "scenario"), 0) << err_.str();
  }
  ProfileStore& profile() { return engine_->profile(); }

  test::TempFolder dir_{"startup_"};
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<Driver> driver_;
  std::ostringstream out_, err_;
};

TEST_F(Startup, FirstRunAsksOnceStoresTheAnswerAndLoadsTheMenuBehindTheBar) {
  launch();
  // Before the answer nothing is sent and the ad network is not set up; a No still sets it up,
  // with consent false. After the tap, 1 + 298 = 299 frames pass in the start-up scene and the
  // menu must follow within 0.1 s, or six frames, so the bar takes about five seconds.
  run(R"(
frames 1
expect active Canvas/Dialog
expect inactive Canvas/Progress
ad expect sent 0
ad expect initialized 0
tap Canvas/Dialog/No
expect profile PlayerConsent == 0
ad expect consent false
ad expect sent 1
ad expect initialized 1
expect inactive Canvas/Dialog
expect active Canvas/Progress
frames 1
expect text Canvas/Progress/Percent "0%"
frames 298
expect scene startup
until scene main_menu timeout 0.1
frames 1
expect active Canvas/LanguagePage
tap "Canvas/LanguagePage/Language 1"
expect active Canvas/MainPage/Coins
expect text Canvas/MainPage/Coins "10"
)");
  // Every first-run key with its value.
  const std::pair<const char*, int> ints[] = {
      {"level_no_1_fail_count", 1}, {"level_no_5_fail_count", 1},
      {"Admob_ad_count", 1},        {"Vidnet_ad_count", 1},
      {"Home_ad_count", 1},         {"Reward_ad_count", 1},
      {"level_start_count", 1},     {"consent", -1},
      {"total_coins", 10},          {"air_strike_count", 2},
      {"medic_pack_count", 3},      {"yes_no_rate_us", -1},
      {"grenade_count", 2},         {"tut", 0},
      {"rate_us_pressed", 0}};
  for (auto [key, value] : ints) {
    // The type is checked as well as the value, so a number stored as text or float is caught.
    EXPECT_EQ(profile().type_of(key), ProfileStore::Type::Int) << key;
    // -99 is none of the expected values, so a key that was not written shows up as a mismatch.
    EXPECT_EQ(profile().get_int(key, -99), value) << key;
  }
  const std::pair<const char*, float> floats[] = {{"fake_loading_time_factor", 6.f},
                                                  {"level_end_total_fps", 60.f},
                                                  {"PlayerSen", 0.5f},
                                                  {"sen_value", 1.f},
                                                  {"sound_value", 0.5f},
                                                  {"music_value", 0.5f}};
  for (auto [key, value] : floats) EXPECT_EQ(profile().get_float(key, -99.f), value) << key;
  // Only the type is checked here, so the test does not depend on which country is stored.
  EXPECT_EQ(profile().type_of("which_country"), ProfileStore::Type::Text);
  // The session must hold the same numbers as the sen_value and sound_value keys checked above.
  EXPECT_EQ(battle_session().SensitivityNew, 1.f);
  EXPECT_EQ(battle_session().sound_volume, 0.5f);
}

// While the profile cannot be saved the player is told so on screen, in their language, over
// every scene, and the answer given meanwhile is kept and saved once the store takes writes.
TEST_F(Startup, ANoticeShowsWhileProgressCannotBeSavedAndTheAnswerIsSavedLater) {
  launch();
  run("frames 1\nexpect inactive SaveNotice/Notice\n");
  sqlite3* locker = nullptr;
  ASSERT_EQ(sqlite3_open((dir_ / "profile.db").c_str(), &locker), SQLITE_OK);
  // BEGIN IMMEDIATE takes SQLite's write lock on a second connection, so the game's writes to the
  // same file fail until the lock is released.
  ASSERT_EQ(sqlite3_exec(locker, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  // The answer reads back as 0 although the file is locked: the store serves it from memory while
  // the write waits.
  run(R"(
tap Canvas/Dialog/No
frames 1
expect active SaveNotice/Notice
expect text SaveNotice/Notice/Label "Progress is not being saved"
expect profile PlayerConsent == 0
)");
  EXPECT_FALSE(profile().saving());
  EXPECT_GT(profile().unsaved_writes(), 0u);
  // The language changes while the notice is up, and the label has to follow on the next frame
  // without the notice being opened again.
  engine_->world().service<Localization>()->set_current("es");
  run("frames 1\nexpect text SaveNotice/Notice/Label \"El progreso no se está guardando\"\n");
  // The transaction changed nothing, so rolling it back just gives up the lock.
  sqlite3_exec(locker, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(locker);
  // 70 frames are 1.17 s, time enough for the store to try again, write what it kept and take the
  // notice down.
  run("frames 70\nexpect inactive SaveNotice/Notice\n");
  EXPECT_TRUE(profile().saving());
  EXPECT_EQ(profile().unsaved_writes(), 0u);
  // A second store reads the file itself, so the answer is shown to be on disk and not just in the
  // running game's memory.
  EXPECT_EQ(ProfileStore(dir_ / "profile.db").get_int("PlayerConsent", -9), 0);
}

// The ad object made by the start-up scene is the one the menu and the battle ask for ads,
// through every scene change of a run, and the ad network is set up once.
TEST_F(Startup, TheAdObjectLivesThroughTheRunAndTheNetworkIsSetUpOnce) {
  launch();
  World& w = engine_->world();
  Object* ads = w.find_with_tag("ads_obj");
  ASSERT_NE(ads, nullptr);
  // A Ref goes empty when its object is destroyed, so the checks on it below would notice an ad
  // object that was dropped and made again.
  const Ref<Object> kept = ads->ref();
  // The recorder sits on the ad object itself, so its list also shows that the menu and the battle
  // speak to this very object.
  AdRequests* heard = ads->add_component<AdRequests>();
  // True when a single object carries the tag and it is the first one; a second copy brought in by
  // a scene would fail it.
  auto only_ad_object = [&] {
    const auto all = w.find_all_with_tag("ads_obj");
    return all.size() == 1 && all[0] == kept.get();
  };
  // Goes from the consent dialog through the language page to the level page, the two places where
  // the menu asks for a banner.
  run(R"(
frames 1
tap Canvas/Dialog/Yes
until scene main_menu timeout 10
frames 1
tap "Canvas/LanguagePage/Language 1"
tap Canvas/MainPage/Play
)");
  ASSERT_TRUE(kept);
  EXPECT_TRUE(only_ad_object());
  ASSERT_NE(main_menu_1::instance.get(), nullptr);
  EXPECT_EQ(main_menu_1::instance->ads_obj.get(), kept.get());
  // The language picker's banner of a first start, then the level page's.
  EXPECT_EQ(heard->heard, (std::vector<std::string>{"ShowBanner 4", "ShowBanner 0"}));

  run(R"(
tap Canvas/LevelSelection/Campaign
until scene 1 timeout 10
frames 2
tap HUD/StartPanel/Start
tap HUD/InGame/GamePlay/PauseButton
tap HUD/PausePanel/Resume
)");
  EXPECT_TRUE(only_ad_object());
  // The battle's scene has its own components with their own references, and both must have found
  // the ad object that came over from the start-up scene.
  EXPECT_EQ(w.find_object_of_type<game_starter>()->ads_obj.get(), kept.get());
  EXPECT_EQ(InGameGUI::instance->ads_obj.get(), kept.get());
  // Level load banner, hidden at the start; the pause banner, hidden on resume.
  EXPECT_EQ(heard->heard, (std::vector<std::string>{"ShowBanner 4", "ShowBanner 0", "ShowBanner 1",
                                                    "HideBanner", "ShowBanner 2", "HideBanner"}));

  // A restart of the battle, a reload of the menu and the way back through the start-up
  // scene keep the one ad object and set nothing up again.
  run(R"(
tap HUD/InGame/GamePlay/PauseButton
tap HUD/PausePanel/Restart
until field HUD/StartPanel/Title text == "READY?" timeout 10
)");
  EXPECT_TRUE(only_ad_object());
  // The start-up scene is loaded again inside the same engine, unlike in launch, so the ad object
  // and the session are still there when the scene's own objects arrive.
  ASSERT_TRUE(w.scenes().load_now("startup"));
  // The stored answer keeps the dialog closed, and the last two lines read 1, not 2, after a
  // second pass through the start-up scene.
  run(R"(
frames 1
expect inactive Canvas/Dialog
until scene main_menu timeout 10
call Canvas/LoadingPanel show
call Canvas/LoadingPanel start_loading_loaded
until field Canvas/MainPage/Title text == "ZORVEX" timeout 10
frames 30
expect scene main_menu
ad expect initialized 1
ad expect sent 1
)");
  EXPECT_TRUE(only_ad_object());
  // The same recorder is still attached, so the object was kept and not replaced by one with the
  // same tag.
  EXPECT_EQ(kept->get_component<AdRequests>(), heard);
}

TEST_F(Startup, LaterRunsSkipTheDialogSendNothingAndKeepStoredValues) {
  launch();
  run("frames 1\ntap Canvas/Dialog/Yes\nad expect consent true\n");
  // The values differ from the first-run ones (-1, 10, 1 and 0.5), so a start that wrote its
  // defaults again would be seen.
  profile().set_int("yes_no_rate_us", 0);
  profile().set_int("total_coins", 55);
  profile().set_float("sen_value", 0.4f);
  profile().set_float("music_value", 3.f);  // out of range on disk

  launch();
  // The counters belong to the new launch: the network is set up once more, but consent is read
  // from the profile and not sent again. The stored volume of 3 comes into the session as 1.
  run(R"(
frames 1
expect inactive Canvas/Dialog
expect active Canvas/Progress
ad expect sent 0
ad expect consent true
ad expect initialized 1
expect profile yes_no_rate_us == 0
expect profile total_coins == 55
expect profile PlayerConsent == 1
expect static GameManager.SensitivityNew == 0.4
expect static GameManager1.music_volume == 1
)");
}

// Frame by frame as the player sees them: the bar and its percentage only grow, and the
// last picture before the menu is the full bar at 100%.
TEST_F(Startup, TheLastFrameBeforeTheMenuShowsTheFullBarAt100) {
  launch();
  run("frames 1\ntap Canvas/Dialog/Yes");
  World& w = engine_->world();
  // Both objects belong to the start-up scene and go with it, so they are held by Ref and read
  // only while that scene is active.
  const Ref<Text> percent = ref_to(*w.find("Canvas/Progress/Percent")->get_component<Text>());
  const Ref<Image> bar = ref_to(*w.find("Canvas/Progress/Bar")->get_component<Image>());
  std::vector<std::pair<int, float>> drawn;  // percentage and fill of each frame
  // 600 frames are 10 s, about twice the bar's time, so a start-up that hangs ends the loop and
  // fails at the scene check below.
  for (int i = 0; i < 600; ++i) {
    // The engine is stepped directly, because the test needs to look at what is shown after each
    // single frame.
    engine_->step();
    // This comes before the text is read: once the menu is active, the percentage and the bar no
    // longer exist.
    if (w.scenes().active_scene() != "startup") break;
    const std::string& t = percent->text;
    ASSERT_TRUE(t.size() > 1 && t.back() == '%') << t;
    // The percent sign is cut off before parsing, so "57%" is stored as 57 beside the bar's fill
    // in that frame.
    drawn.emplace_back(std::stoi(t.substr(0, t.size() - 1)), bar->fill_amount());
  }
  ASSERT_EQ(w.scenes().active_scene(), "main_menu");
  // The bar runs for about 300 frames. Without this, a start-up that jumped to the menu after a
  // few frames could pass the growth checks.
  ASSERT_GT(drawn.size(), 290u);
  EXPECT_EQ(drawn.front().first, 0);
  EXPECT_EQ(drawn.back(), std::make_pair(100, 1.f));
  for (size_t i = 1; i < drawn.size(); ++i) {
    EXPECT_GE(drawn[i].first, drawn[i - 1].first) << i;
    EXPECT_GE(drawn[i].second, drawn[i - 1].second) << i;
  }
}

TEST_F(Startup, DoubleTapAnswersOnceAndInitialisesOnce) {
  launch();
  run("frames 1");
  auto* start = engine_->world().find("Start")->get_component<preloadingscene>();
  // The method is called directly, since the first answer closes the dialog and a second tap could
  // not reach it. The second answer is the opposite one, so the stored 1 proves that it was
  // ignored and not merely repeated.
  start->yes_consent(1);
  start->yes_consent(0);
  run("ad expect sent 1\nad expect consent true\nad expect initialized 1\nexpect profile "
      "PlayerConsent == 1");
}

TEST_F(Startup, BarOfNoLengthCompletesAtOnceButTheMenuWaitsForItsLoad) {
  launch();
  // The length is set to zero before the first frame. The bar is full one frame after the answer,
  // yet the scene is still the start-up one: a full bar does not replace the wait for the menu to
  // load.
  run(R"(
set field Canvas/Progress timeToLoad 0
frames 1
tap Canvas/Dialog/Yes
frames 1
expect text Canvas/Progress/Percent "100%"
expect field Canvas/Progress/Bar fill_amount == 1
expect scene startup
until scene main_menu timeout 1
)");
}

TEST_F(Startup, TestingModeCoinsInDevelopmentBuilds) {
  launch("startup", true);
  // A development build starts with 999999 coins where an ordinary first run has 10.
  run("frames 1\nexpect profile total_coins == 999999\nexpect static "
      "preloadingscene.ignore_country == true");
}

TEST_F(Startup, LoadingPanelDotsAndHeldActivation) {
  launch("main_menu");
  // The dots change every 8 frames: none at 7, one at 8, two at 16, three at 24. The bar then
  // stops at 0.98 and the new scene is held back for 14 more frames, coming in on the 15th. Since
  // main_menu is loaded over itself, the scene's name cannot show the change; the altered title
  // does, by going back to its own text.
  run(R"(
set profile language_selected int 1
call Canvas/LoadingPanel show
frames 7
expect text Canvas/LoadingPanel/Dots ""
frames 1
expect text Canvas/LoadingPanel/Dots " ."
frames 8
expect text Canvas/LoadingPanel/Dots " .."
frames 8
expect text Canvas/LoadingPanel/Dots " ..."
call Canvas/LoadingPanel hide
set field Canvas/MainPage/Title text "before reload"
call Canvas/LoadingPanel show
call Canvas/LoadingPanel start_loading_loaded
until field Canvas/LoadingPanel/Bar fill_amount == 0.98 timeout 1
frames 14
expect field Canvas/LoadingPanel/Bar fill_amount == 0.98
expect text Canvas/MainPage/Title "before reload"
frames 1
expect scene main_menu
expect text Canvas/MainPage/Title "ZORVEX"
expect inactive Canvas/LoadingPanel
)");
}

TEST_F(Startup, UnknownSceneLeavesThePanelAndTheSceneAsTheyWere) {
  launch("main_menu");
  // The panel is shown first and must be inactive three frames after the failed load. The menu
  // stays the active scene, and the log gives the reason.
  run(R"(
call Canvas/LoadingPanel show
send Canvas/LoadingPanel start_loading nowhere
frames 3
expect scene main_menu
expect inactive Canvas/LoadingPanel
expect log "Scene 'nowhere' couldn't be loaded: no such scene"
)");
}

TEST_F(Startup, StarTotalCountsOnlyDigitsAtPositionsOneToThirty) {
  launch("main_menu");
  // Position 0 is skipped and letters count nothing, so this text gives 1 + 2 + 9 = 12.
  profile().set_string("stars_value1", "x12a9");
  // Positions 1 to 30 give 30 × 9 = 270 and the rest is ignored. With the 12 from above the total
  // is 282; counting all 35 digits would add 45 more.
  profile().set_string("stars_value3", std::string(35, '9'));
  profile().set_int("language_selected", 1);
  // The second half gives the coin label a type it does not know: it logs a message and shows 0
  // instead of failing.
  run(R"(
frames 1
call Canvas/MainPage/Stars show
expect text Canvas/MainPage/Stars "282"
set field Canvas/MainPage/Coins type 7
call Canvas/MainPage/Coins show
expect log "select your type"
expect text Canvas/MainPage/Coins "0"
)");
}

TEST_F(Startup, GameDataDuplicatesAreReplacedByOnePersistentRecord) {
  launch("main_menu");
  World& w = engine_->world();
  // The zoom of 5 marks both duplicates, so a record that took over from either of them could be
  // recognised.
  for (const char* n : {"a", "b"}) w.create_object(n).add_component<game_data>()->zoom = 5;
  game_data& g = game_data::Instance(w);
  EXPECT_TRUE(w.log().contains(
      "You have more than one game_data in the scene. You only need 1, it's a singleton!"));
  // Both are gone from the lookup straight after Instance returns, with no step in between.
  EXPECT_EQ(w.find("a"), nullptr);
  EXPECT_EQ(w.find("b"), nullptr);
  EXPECT_EQ(g.object().name(), "game_data");
  EXPECT_TRUE(g.object().persistent());
  // The three fields add up to 3, which shows a new record with its own starting values and not a
  // duplicate with its zoom of 5.
  EXPECT_EQ(g.ist_clip_size + g.ist_damage + g.zoom, 3);
  // A second call has to return the same record and not build another.
  EXPECT_EQ(&game_data::Instance(w), &g);

  EXPECT_EQ(g.get_ist_weapon_no(), 1);
  // After the number has been read once, the profile holds 1 for it too.
  EXPECT_EQ(profile().get_int("weapon_sel_1"), 1);
  // Setting the number writes two profile keys, and both must agree.
  g.set_ist_weapon_no(4);
  EXPECT_EQ(profile().get_int("weapon_sel_1"), 4);
  EXPECT_EQ(profile().get_int("MyWeapon"), 4);

  // A single one found in a scene survives the next scene change.
  game_data::mInstance.reset();
  // With the static cleared and the old record destroyed, the next call has to search the world
  // and adopt what it finds there.
  w.destroy(g.object());
  w.create_object("found").add_component<game_data>()->zoom = 2;
  EXPECT_EQ(game_data::Instance(w).zoom, 2);
  ASSERT_TRUE(w.scenes().load_now("startup"));
  w.step(1.f / 60);
  // A zoom of 2 after the scene change means the adopted record itself came through; a newly made
  // one would not carry that mark.
  EXPECT_EQ(game_data::Instance(w).zoom, 2);
}

}  // namespace
}  // namespace zx
