// The menu's battle buttons: each starts its mode through the loading panel, and none keeps
// the mode of the battle before.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>

#include "app/driver.h"
#include "app/engine.h"
#include "app/game_commands.h"
#include "app/registration.h"
#include "battle/GameManager.h"
#include "platform/scene/scene_manager.h"
#include "platform/storage/profile_store.h"
#include "state/GameManager1.h"
#include "state/battle_session.h"
#include "tests/game_test_support.h"

namespace zx {
namespace {

namespace fs = std::filesystem;

class MainMenu : public ::testing::Test {
 protected:
  void SetUp() override { register_all_components(); }
  void TearDown() override {
    driver_.reset();
    engine_.reset();
    test::reset_game_session();
  }
  // The menu as the last battle left it: its mode, and the survival flag in the Profile.
  void open_after(int mode_num, int survival, int unlocked) {
    GameManager::reset_session();
    battle_session().ModeNum = mode_num;
    EngineOptions o;
    o.profile_path = dir_ / "profile.db";
    engine_ = std::make_unique<Engine>(o);
    engine_->profile().set_int("survivalMode", survival);
    engine_->profile().set_int("levels_unlocked", unlocked);
    ASSERT_TRUE(engine_->scenes().load_now("main_menu"));
    driver_ = std::make_unique<Driver>(*engine_);
    add_service_commands(*driver_);
    driver_->set_output(out_);
    driver_->set_errors(err_);
  }
  int run(const std::string& script) {
    std::istringstream in(script);
    return driver_->run(in, "menu");
  }

  test::TempFolder dir_{"menu_"};
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<Driver> driver_;
  std::ostringstream out_, err_;
};

TEST_F(MainMenu, EachBattleButtonStartsItsOwnModeWhateverTheLastBattleWas) {
  struct Case {
    const char* button;
    int mode_num, survival, level;
  };
  const Case cases[] = {
      {"Level 3", 0, 0, 3},
      {"Campaign", 0, 0, 4},  // the highest unlocked level
      {"Survival", 0, 1, 1},
      {"Deathmatch", 1, 0, 1},
  };
  for (const Case& c : cases) {
    // After a survival battle and after a deathmatch alike.
    for (auto [last_mode, last_survival] : {std::pair{0, 1}, std::pair{1, 0}}) {
      SCOPED_TRACE(std::string(c.button) + " after mode " + std::to_string(last_mode) +
                   ", survival " + std::to_string(last_survival));
      open_after(last_mode, last_survival, 4);
      ASSERT_EQ(run("frames 2\n"
                    "expect active Canvas/MainPage\nexpect inactive Canvas/LevelSelection\n"
                    "tap Canvas/MainPage/Play\n"
                    "expect inactive Canvas/MainPage\nexpect active Canvas/LevelSelection\n"
                    "tap \"Canvas/LevelSelection/" +
                    std::string(c.button) +
                    "\"\n"
                    "expect active Canvas/LoadingPanel\n"
                    "expect static GameManager.ModeNum == " +
                    std::to_string(c.mode_num) +
                    "\nexpect profile survivalMode == " + std::to_string(c.survival) +
                    "\n"
                    "expect static GameManager.level_no == " +
                    std::to_string(c.level) + "\nuntil scene 1 timeout 20\n"),
                0)
          << err_.str();
      driver_.reset();
      engine_.reset();
    }
  }
}

TEST_F(MainMenu, TheResultsNextButtonBringsTheLevelChoiceOnce) {
  battle_session().make_weapon_selection = true;
  open_after(0, 0, 2);
  ASSERT_EQ(run("frames 2\nexpect inactive Canvas/MainPage\nexpect active Canvas/LevelSelection\n"
                "expect static GameManager1.make_weapon_selection == false\n"),
            0)
      << err_.str();
}

TEST_F(MainMenu, BackReturnsToTheMainPage) {
  open_after(0, 0, 1);
  ASSERT_EQ(run("frames 2\ntap Canvas/MainPage/Play\ntap Canvas/LevelSelection/Back\n"
                "expect active Canvas/MainPage\nexpect inactive Canvas/LevelSelection\n"
                "expect inactive Canvas/LoadingPanel\nexpect scene main_menu\n"),
            0)
      << err_.str();
}

}  // namespace
}  // namespace zx
