// The level pages of the menu: which levels a page offers by the player's progress, turning
// pages with the arrows and with swipes of a finger, and the mission badges.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "app/driver.h"
#include "app/engine.h"
#include "app/game_commands.h"
#include "app/registration.h"
#include "menus/LevelUnlockedHandler.h"
#include "menus/level_next_controller.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/scene/scene_manager.h"
#include "platform/storage/profile_store.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "state/battle_session.h"
#include "tests/game_test_support.h"
#include "tests/menu_test_support.h"

namespace zx {
namespace {

constexpr const char* kPage = "Canvas/LevelSelection/Levels/Page/";
constexpr int kFinger = 4;

class LevelPages : public ::testing::Test {
 protected:
  void SetUp() override { register_all_components(); }
  void TearDown() override {
    driver_.reset();
    engine_.reset();
    test::reset_game_session();
  }

  // The menu with this progress, its level page opened with the play button.
  void open(int levels_unlocked) {
    driver_.reset();
    ASSERT_NO_FATAL_FAILURE(test::open_menu_scene(
        engine_, dir_ / ("profile" + std::to_string(++launches_) + ".db"),
        {.prepare = [&](ProfileStore& p) { p.set_int("levels_unlocked", levels_unlocked); },
         .frames = 0}));
    camera_ = world().find("Main Camera")->add_component<test::Heard>();
    driver_ = std::make_unique<Driver>(*engine_);
    add_service_commands(*driver_);
    driver_->set_errors(err_);
    ASSERT_EQ(run("frames 2\ntap Canvas/MainPage/Play\n"), 0) << err_.str();
    pages_ = world().find("Canvas/LevelSelection/Levels")->get_component<level_next_controller>();
    ASSERT_NE(pages_, nullptr);
  }
  int run(const std::string& script) {
    std::istringstream in(script);
    return driver_->run(in, "pages");
  }
  World& world() { return engine_->world(); }
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) engine_->step();
  }

  // Each slot as the player sees it: "L<level>" for a pressable button, "L<level>*" for the
  // larger one, "-" for a lock.
  std::string slots() {
    std::string out;
    for (int i = 1; i <= 10; ++i) {
      Object* button = world().find(kPage + std::string("Level ") + std::to_string(i));
      Object* lock = world().find(kPage + std::string("Lock ") + std::to_string(i));
      if (!out.empty()) out += " ";
      if (button && !lock) {
        const auto* level = button->get_component<LevelUnlockedHandler>();
        const std::string shown = level->MyText->text;
        out += "L" + shown;
        if (std::to_string(level->MyLevel) != shown)
          out += "(MyLevel " + std::to_string(level->MyLevel) + ")";
        if (button->transform().local_scale().x == 1.f) out += "*";
      } else if (lock && !button) {
        out += "-";
      } else {
        out += "?";
      }
    }
    return out;
  }

  // A finger across the page area from (x0, y0) to (x1, y1), screen pixels, in a few moves.
  void swipe(glm::vec2 from, glm::vec2 to) {
    Input* input = world().service<Input>();
    input->touch_begin(kFinger, from.x, from.y);
    step();
    for (int i = 1; i <= 4; ++i) {
      const glm::vec2 p = from + (to - from) * (static_cast<float>(i) / 4.f);
      input->touch_move(kFinger, p.x, p.y);
      step();
    }
    input->touch_end(kFinger, to.x, to.y);
    step();
  }
  // A point of the page area above the level buttons, and a level button's centre.
  glm::vec2 page_area() {
    const Rect r = ui_space_of(*world().find("Canvas/LevelSelection/Levels")).screen_rect();
    return {r.center().x, r.max.y - 10.f};
  }
  glm::vec2 centre_of(const std::string& path) {
    return ui_space_of(*world().find(path)).screen_rect().center();
  }

  test::TempFolder dir_{"level_pages_"};
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<Driver> driver_;
  std::ostringstream err_;
  level_next_controller* pages_ = nullptr;
  test::Heard* camera_ = nullptr;
  int launches_ = 0;
};

TEST_F(LevelPages, OpenOnThePageOfTheHighestUnlockedLevel) {
  struct Case {
    int levels_unlocked;
    int page;
    const char* slots;
  };
  const Case cases[] = {
      {1, 1, "L1* - - - - - - - - -"},
      {10, 1, "L1 L2 L3 L4 L5 L6 L7 L8 L9 L10*"},
      {11, 2, "L11* - - - - - - - - -"},
      {25, 3, "L21 L22 L23 L24 L25* - - - - -"},
      // A finished mission: every level of it open.
      {510, 51, "L501 L502 L503 L504 L505 L506 L507 L508 L509 L510*"},
      // Beyond the last page, and a damaged Profile.
      {600, 1, "L1 L2 L3 L4 L5 L6 L7 L8 L9 L10"},
      {0, 1, "L1* - - - - - - - - -"},
      {-7, 1, "L1* - - - - - - - - -"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("levels_unlocked " + std::to_string(c.levels_unlocked));
    open(c.levels_unlocked);
    EXPECT_EQ(pages_->TotalPanels, 51);
    EXPECT_EQ(pages_->count, c.page);
    EXPECT_EQ(slots(), c.slots);
  }
}

// A mission of no levels and a page of no slots divide by nothing: one page of locks, or
// nothing to turn.
TEST_F(LevelPages, NoLevelsAndNoSlotsTurnNothing) {
  open(3);
  ASSERT_EQ(
      run("tap Canvas/LevelSelection/Back\nset static mission_sel_locking.levels_in_mission 0\n"
          "tap Canvas/MainPage/Play\n"),
      0)
      << err_.str();
  EXPECT_EQ(pages_->TotalPanels, 1);
  EXPECT_EQ(slots(), "- - - - - - - - - -");
  ASSERT_EQ(run("tap Canvas/LevelSelection/Levels/Next\n"), 0) << err_.str();
  EXPECT_EQ(pages_->count, 1);

  ASSERT_EQ(
      run("set field Canvas/LevelSelection/Levels unlocked_levels []\n"
          "call Canvas/LevelSelection/Levels CurrentPanel\n"
          "tap Canvas/LevelSelection/Levels/Next\ntap Canvas/LevelSelection/Levels/Previous\n"),
      0)
      << err_.str();
  EXPECT_EQ(pages_->TotalPanels, 0);
  EXPECT_EQ(pages_->count, 1);
}

TEST_F(LevelPages, ArrowsTurnAndWrapBetweenTheFirstAndTheLastPage) {
  open(1);
  camera_->messages.clear();
  ASSERT_EQ(run("tap Canvas/LevelSelection/Levels/Previous\n"), 0) << err_.str();
  EXPECT_EQ(pages_->count, 51);
  EXPECT_EQ(slots(), "- - - - - - - - - -");
  ASSERT_EQ(run("tap Canvas/LevelSelection/Levels/Next\n"), 0) << err_.str();
  EXPECT_EQ(pages_->count, 1);
  EXPECT_EQ(slots(), "L1* - - - - - - - - -");
  ASSERT_EQ(run("tap Canvas/LevelSelection/Levels/Next\n"), 0) << err_.str();
  EXPECT_EQ(pages_->count, 2);
  EXPECT_EQ(camera_->count("Click"), 3);

  // Leaving and coming back opens the progress' page again.
  ASSERT_EQ(run("tap Canvas/LevelSelection/Back\ntap Canvas/MainPage/Play\n"), 0) << err_.str();
  EXPECT_EQ(pages_->count, 1);
}

TEST_F(LevelPages, SidewaysSwipesTurnPagesAndOthersDoNot) {
  struct Case {
    const char* name;
    glm::vec2 move;
    int page_after;  // from page 2
  };
  const Case cases[] = {
      {"left", {-300.f, 40.f}, 3},      {"right", {300.f, -40.f}, 1},
      {"mostly up", {100.f, 200.f}, 2}, {"mostly down", {-100.f, -200.f}, 2},
      {"nowhere", {0.f, 0.f}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open(11);
    const glm::vec2 from = page_area();
    swipe(from, from + c.move);
    EXPECT_EQ(pages_->count, c.page_after);
    EXPECT_EQ(world().scenes().active_scene(), "main_menu");
  }

  // A swipe may begin on a level button; it turns the page and starts nothing.
  open(11);
  const glm::vec2 on_button = centre_of(std::string(kPage) + "Level 1");
  swipe(on_button, on_button + glm::vec2(350.f, 0.f));
  EXPECT_EQ(pages_->count, 1);
  EXPECT_FALSE(world().find("Canvas/LoadingPanel"));
  // Right from the first page wraps to the last.
  swipe(page_area(), page_area() + glm::vec2(300.f, 0.f));
  EXPECT_EQ(pages_->count, 51);
}

TEST_F(LevelPages, ALevelButtonStartsItsLevelAndALockOnlySounds) {
  open(11);
  camera_->messages.clear();
  ASSERT_EQ(run(std::string("tap \"") + kPage +
                "Lock 2\"\nexpect scene main_menu\n"
                "expect inactive Canvas/LoadingPanel\n"),
            0)
      << err_.str();
  EXPECT_EQ(camera_->count("LockButton"), 1);
  ASSERT_EQ(run("tap Canvas/LevelSelection/Levels/Previous\n"
                "tap \"" +
                std::string(kPage) +
                "Level 7\"\n"
                "expect static GameManager.level_no == 7\nexpect static GameManager.ModeNum == 0\n"
                "expect profile survivalMode == 0\n"
                // The level's battle begins past the weapon and robot pages.
                "expect active Canvas/Weapon_Selection\ntap Canvas/Weapon_Selection/Buttons/Next\n"
                "tap Canvas/Character_Selection/Buttons/Next\nexpect active Canvas/LoadingPanel\n"
                "expect static GameManager.level_no == 7\n"),
            0)
      << err_.str();
}

TEST_F(LevelPages, MissionBadgesFollowTheProgress) {
  for (auto [unlocked, open_missions] : {std::pair{1, 1}, std::pair{509, 1}, std::pair{510, 2},
                                         std::pair{1020, 3}, std::pair{-3, 1}}) {
    SCOPED_TRACE(unlocked);
    open(unlocked);
    for (int k = 1; k <= 3; ++k) {
      const std::string badge = "Canvas/LevelSelection/Mission " + std::to_string(k);
      EXPECT_EQ(world().find(badge) != nullptr, k <= open_missions) << k;
      EXPECT_EQ(world().find(badge + " Locked") != nullptr, k > open_missions) << k;
    }
    // One click a mission as the badges are set; the play button's is the fourth.
    EXPECT_EQ(camera_->count("Click"), 4);
  }
}

}  // namespace
}  // namespace zx
