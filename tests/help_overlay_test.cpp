// When the desktop client's list of controls shows: never over the consent dialog or the
// menu, for five seconds once the first battle's start panel goes, and as the player toggles
// it. Played headless through the real scenes; the desktop draws what this decides.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "app/driver.h"
#include "app/engine.h"
#include "app/game_commands.h"
#include "app/help_overlay.h"
#include "app/registration.h"
#include "platform/core/world.h"
#include "platform/scene/scene_manager.h"
#include "tests/game_test_support.h"

namespace zx {
namespace {

class HelpOverlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    register_all_components();
    launch();
  }
  // A new run of the game, on the start-up scene, with the desktop's help added as the
  // desktop client adds it.
  void launch() {
    driver_.reset();
    engine_.reset();
    test::reset_game_session();
    EngineOptions o;
    o.profile_path = dir_ / ("profile" + std::to_string(++runs_) + ".db");
    engine_ = std::make_unique<Engine>(o);
    help_ = &engine_->world().add_service<HelpOverlay>(engine_->world());
    ASSERT_TRUE(engine_->scenes().load_now("startup"));
    driver_ = std::make_unique<Driver>(*engine_);
    add_service_commands(*driver_);
    driver_->set_output(out_);
    driver_->set_errors(err_);
  }
  void TearDown() override {
    driver_.reset();
    engine_.reset();
    test::reset_game_session();
  }
  void run(const std::string& script) {
    std::istringstream in(script);
    ASSERT_EQ(driver_->run(in, "help"), 0) << err_.str();
  }
  // How many of the next frames the desktop would draw the help on.
  int frames(int n) {
    int shown = 0;
    for (int i = 0; i < n; ++i) {
      engine_->step();
      shown += help_->shown() ? 1 : 0;
    }
    return shown;
  }
  bool shown() { return help_->shown(); }

  test::TempFolder dir_{"help_"};
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<Driver> driver_;
  std::ostringstream out_, err_;
  HelpOverlay* help_ = nullptr;
  int runs_ = 0;
};

TEST_F(HelpOverlayTest, ShowsForFiveSecondsOfTheFirstBattleAndNeverOverTheConsentDialog) {
  EXPECT_EQ(frames(600), 0) << "shown over the consent dialog";
  run("expect active Canvas/Dialog\ntap Canvas/Dialog/Yes\n");
  EXPECT_EQ(frames(400), 0) << "shown over the loading bar or the menu";
  run("expect scene main_menu\ntap \"Canvas/LanguagePage/Language 1\"\ntap Canvas/MainPage/Play\n"
      "tap Canvas/LevelSelection/Campaign\n");
  for (int i = 0; i < 600 && engine_->world().scenes().active_scene() != "1"; ++i)
    EXPECT_EQ(frames(1), 0);
  EXPECT_EQ(frames(300), 0) << "shown over the start panel";
  run("tap HUD/StartPanel/Start");
  EXPECT_EQ(frames(1), 1);
  EXPECT_NEAR(frames(600), 5 * 60 - 1, 1);
  EXPECT_FALSE(shown());

  // The next battle does not bring it back; the player's keys still do.
  run("tap HUD/InGame/GamePlay/PauseButton\ntap HUD/PausePanel/Restart\n"
      "until active HUD/StartPanel/Start timeout 10\nframes 1\ntap HUD/StartPanel/Start\n");
  EXPECT_EQ(frames(60), 0);
  help_->toggle();
  EXPECT_EQ(frames(600), 600);
  help_->toggle();
  EXPECT_EQ(frames(60), 0);
}

TEST_F(HelpOverlayTest, ThePlayersChoiceHoldsOverTheFirstBattle) {
  for (bool shown_before : {true, false}) {
    SCOPED_TRACE(shown_before);
    launch();
    help_->toggle();
    if (!shown_before) help_->toggle();
    EXPECT_EQ(shown(), shown_before);
    ASSERT_TRUE(engine_->scenes().load_now("1"));
    frames(1);
    run("tap HUD/StartPanel/Start");
    EXPECT_EQ(frames(600), shown_before ? 600 : 0);
    help_->toggle();
    EXPECT_EQ(shown(), !shown_before);
  }
}

}  // namespace
}  // namespace zx
