// No dead ends in the battle: every button the battle HUD, the results pages and the defeat
// page show (and those of a self-drawn screen over them) is tapped with a finger at its place
// on the screen, and whatever panel a tap opens must offer a button the player can see that leads
// back (or out through the loading panel), after which the battle or the menu goes on. The walk
// finds the buttons on the screen itself, so a button or panel added to the HUD without a way back
// makes it fail.

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/engine.h"
#include "app/registration.h"
#include "battle/GameManager.h"
#include "menus/loading_text.h"
#include "platform/core/world.h"
#include "platform/device/device.h"
#include "platform/gui/gui.h"
#include "platform/input/input.h"
#include "platform/scene/scene_manager.h"
#include "platform/storage/profile_store.h"
#include "platform/ui/button.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_events.h"
#include "platform/ui/ui_tree.h"
#include "state/battle_session.h"
#include "tests/game_test_support.h"

namespace zx {
namespace {

constexpr int kFinger = 3;
// Buttons of a self-drawn screen go by their style's name after this.
const std::string kGui = "gui:";
// The menu reaches its coins notice from the hub through the level, weapon and stats pages.
constexpr int kMaxDepth = 6;

enum class End { None, Won, Lost };

// Where a walk starts: a battle on a fresh profile, started with its start button, and
// ended by the battle controller when the page is a results or defeat page.
struct Page {
  const char* name;
  int mode_num = 0;
  int level = 1;
  End end = End::None;
  std::vector<std::pair<const char*, int>> profile;
  // Buttons the walk has to tap on its way, so that it cannot pass by seeing nothing.
  std::vector<const char*> must_tap;
  // The scene the walk starts in: the battle, or the menu.
  const char* scene = "1";
};

// What the player has in front of them: the UI objects showing and the buttons a finger at
// their centre reaches.
struct View {
  std::string scene;
  float time_scale = 1.f;
  std::set<std::string> shown;
  std::vector<std::string> tappable;

  std::string signature() const {
    std::string s = scene + (time_scale > 0.f ? " running" : " still");
    for (const auto& t : tappable) s += "|" + t;
    return s;
  }
};

std::string parent_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The panels a tap brought up: newly shown objects that the page did not show at its start
// (the page's own parts coming back are a return, not an opening), by their topmost object.
std::vector<std::string> opened_between(const View& before, const View& after, const View& start) {
  // The house banner strip is no page: the ad manager and its watchdog switch it whatever
  // page shows, and it covers nothing.
  static const std::string kHouseBanner = "HouseAds/Banner";
  std::vector<std::string> out;
  for (const auto& p : after.shown) {
    if (before.shown.count(p) || start.shown.count(p)) continue;
    if (p.rfind(kHouseBanner, 0) == 0) continue;
    const std::string parent = parent_of(p);
    if (!parent.empty() && after.shown.count(parent) && !before.shown.count(parent) &&
        !start.shown.count(parent))
      continue;
    out.push_back(p);
  }
  return out;
}

// A page turn: the tapped arrow is still there, and every panel that came up took the place
// of a sibling that went, as the store's pages and offers do. The player is still on the same
// page.
bool turns_page(const std::string& tapped, const View& before, const View& after,
                const std::vector<std::string>& opened) {
  if (std::find(after.tappable.begin(), after.tappable.end(), tapped) == after.tappable.end())
    return false;
  return std::all_of(opened.begin(), opened.end(), [&](const std::string& p) {
    return std::any_of(before.shown.begin(), before.shown.end(), [&](const std::string& q) {
      return q != p && parent_of(q) == parent_of(p) && !after.shown.count(q);
    });
  });
}

class WaysBack : public ::testing::Test {
 protected:
  void SetUp() override { register_all_components(); }
  void TearDown() override {
    engine_.reset();
    test::reset_game_session();
    if (HasFailure())
      for (const auto& line : walked_) std::cout << "  " << line << "\n";
  }

  World& world() { return engine_->world(); }
  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine_->step();
  }
  void step_seconds(float s) { step(static_cast<int>(s * 60.f + 0.5f)); }

  View look() {
    View v;
    v.scene = world().scenes().active_scene();
    v.time_scale = world().time().time_scale();
    auto* events = world().service<UiEvents>();
    const Gui* gui = world().service<Gui>();
    const Rect screen{glm::vec2(0.f), events->screen_size()};
    visit_ui(world(), [&](Object& o, const UiSpace& space, const Canvas&) {
      v.shown.insert(o.path());
      auto* button = o.get_component<Button>();
      if (!button || !button->can_press()) return;
      const glm::vec2 centre = space.screen_rect().center();
      if (!screen.contains(centre) || (gui && gui->covers(centre))) return;
      Object* hit = events->raycast(centre);
      if (hit && UiEvents::press_target(*hit) == button) v.tappable.push_back(o.path());
    });
    // A self-drawn screen over the canvases: what it draws shows, its buttons take taps.
    if (gui)
      for (const Gui::Command& c : gui->frame()) {
        v.shown.insert(kGui + c.style.name);
        if (c.kind == Gui::Kind::Button) v.tappable.push_back(kGui + c.style.name);
      }
    return v;
  }

  // Where a finger lands on a button: its centre, from the bottom-left corner.
  glm::vec2 centre_of(const std::string& path) {
    if (path.rfind(kGui, 0) == 0) {
      const Gui& gui = *world().service<Gui>();
      for (const Gui::Command& c : gui.frame())
        if (c.kind == Gui::Kind::Button && kGui + c.style.name == path)
          return {c.rect.x + c.rect.z / 2, gui.screen_size().y - (c.rect.y + c.rect.w / 2)};
      ADD_FAILURE() << path << " is not drawn";
      return glm::vec2(-1.f);
    }
    Object* o = world().find(path);
    if (!o) {
      ADD_FAILURE() << path << " is not showing";
      return glm::vec2(-1.f);
    }
    return ui_space_of(*o).screen_rect().center();
  }

  // A finger goes down on the button's centre and lifts there, through the input service
  // and the UI event system (or the self-drawn screen that covers it).
  void tap(const std::string& path) {
    const glm::vec2 p = centre_of(path);
    if (p.x < 0.f) return;
    Input* input = world().service<Input>();
    ASSERT_NE(input, nullptr);
    input->touch_begin(kFinger, p.x, p.y);
    step();
    input->touch_end(kFinger, p.x, p.y);
    step();
  }

  bool leaving() { return world().find_object_of_type<loading_text>() != nullptr; }
  bool quitting() { return world().service<Device>()->quit_requested(); }

  // A tap and what follows it: a message that hides itself is given the time to do so.
  View tap_and_settle(const std::string& path, const View& before) {
    tap(path);
    step(2);
    View after = look();
    if (leaving() || quitting() || after.time_scale == 0.f ||
        opened_between(before, after, start_).empty())
      return after;
    // Looked at every tenth frame: a look hit-tests every button, and most panels stay.
    for (int i = 0; i < 180 && !opened_between(before, after, start_).empty(); i += 10) {
      step(10);
      after = look();
    }
    return after;
  }

  // A new battle on a fresh profile brought to the page, then the taps in turn.
  void reach(const Page& page, const std::vector<std::string>& taps) {
    engine_.reset();
    test::reset_game_session();
    battle_session().ModeNum = page.mode_num;
    battle_session().level_no = page.level;
    EngineOptions o;
    o.profile_path = dir_ / ("walk" + std::to_string(++launches_) + ".db");
    engine_ = std::make_unique<Engine>(o);
    for (auto& [key, value] : page.profile) engine_->profile().set_int(key, value);
    ASSERT_TRUE(world().scenes().load_now(page.scene));
    scene_root_ = std::string(page.scene) == "1" ? "HUD" : "Canvas";
    step();
    if (scene_root_ == "HUD") {
      tap("HUD/StartPanel/Start");
      step();
      ASSERT_FALSE(world().find("HUD/StartPanel")) << "the start button did not start the battle";
    } else {
      step(2);
    }
    if (page.end != End::None) {
      ASSERT_NE(GameManager::instance.get(), nullptr);
      if (page.end == End::Won)
        GameManager::instance->game_won_called();
      else
        GameManager::instance->game_lost_called();
      step_seconds(4.f);
    }
    start_ = look();
    View v = start_;
    for (const auto& t : taps) {
      v = tap_and_settle(t, v);
      if (::testing::Test::HasFatalFailure()) return;
    }
  }

  // Follows a way out through the loading panel to the next scene, which must show
  // something to tap: the menu, or the battle's start panel again. Quitting the game from
  // the menu's exit flow is a way out too.
  void follow_out(const std::string& what) {
    if (quitting()) {
      walked_.push_back(what + " -> quits");
      return;
    }
    const Ref<Object> root = world().find(scene_root_)->ref();
    for (int i = 0; i < 600 && root; ++i) step();
    ASSERT_FALSE(root) << what << " never left " << world().scenes().active_scene();
    step(3);
    const View next = look();
    EXPECT_TRUE(next.scene == "main_menu" || next.scene == "1") << what << " -> " << next.scene;
    EXPECT_FALSE(next.tappable.empty())
        << what << " leads to " << next.scene << " with nothing to tap";
    walked_.push_back(what + " -> leaves for " + next.scene);
  }

  // Whether the screen after a way back lets the player go on as before the panel opened:
  // time runs as it did, something can be tapped, and every button of the page is back
  // except those the opening tap put away itself.
  std::string goes_on(const View& before, const View& opening, const View& now) {
    if (now.time_scale != before.time_scale)
      return "the time scale is " + std::to_string(now.time_scale) + ", was " +
             std::to_string(before.time_scale);
    if (now.tappable.empty()) return "nothing is left to tap";
    for (const auto& b : before.tappable) {
      const bool put_away = !opening.shown.count(b);
      if (!put_away && std::find(now.tappable.begin(), now.tappable.end(), b) == now.tappable.end())
        return b + " cannot be tapped any more";
    }
    return {};
  }

  // What came up stands in the player's way: it stopped time, or a button of the page no
  // longer takes its tap.
  static bool covers(const View& before, const View& after) {
    if (after.time_scale != before.time_scale) return true;
    return std::any_of(before.tappable.begin(), before.tappable.end(), [&](const std::string& b) {
      return std::find(after.tappable.begin(), after.tappable.end(), b) == after.tappable.end();
    });
  }

  void walk(const Page& page, const std::vector<std::string>& path, int depth) {
    reach(page, path);
    if (HasFatalFailure()) return;
    const View here = look();
    std::string where = page.name;
    for (const auto& p : path) where += " > " + p;
    if (!seen_.insert(here.signature()).second) return;
    ASSERT_FALSE(here.tappable.empty()) << where << ": nothing to tap";
    ASSERT_LT(depth, kMaxDepth) << where << ": panels open without end";

    for (const auto& b : here.tappable) {
      tapped_.insert(b);
      std::vector<std::string> next = path;
      next.push_back(b);
      const std::string what = where + " > " + b;
      reach(page, path);
      if (HasFatalFailure()) return;
      const View before = look();
      const View after = tap_and_settle(b, before);
      if (HasFatalFailure()) return;
      if (leaving() || quitting()) {
        follow_out(what);
        continue;
      }
      const std::vector<std::string> opened = opened_between(before, after, start_);
      if (opened.empty()) {
        // Nothing came up: the page goes on as it was, or what covered it went away (a
        // closing store may let time run again) and the walk goes on from there.
        EXPECT_FALSE(after.tappable.empty()) << what << ": nothing is left to tap";
        if (after.tappable == before.tappable) {
          EXPECT_EQ(after.time_scale, before.time_scale) << what;
          walked_.push_back(what + " -> goes on");
        } else {
          walked_.push_back(what + " -> closes");
          walk(page, next, depth + 1);
        }
        continue;
      }
      std::string panels;
      for (const auto& p : opened) panels += (panels.empty() ? "" : ", ") + p;
      if (turns_page(b, before, after, opened)) {
        // The turned-to page has the same kind of buttons; the way back stays where it was.
        EXPECT_EQ(after.time_scale, before.time_scale) << what;
        walked_.push_back(what + " -> turns to " + panels);
        continue;
      }
      if (!covers(before, after)) {
        // More of the page came up (the controls a weapon switch brings back): nothing to
        // leave, and the walk goes on from there.
        walked_.push_back(what + " -> shows " + panels);
        walk(page, next, depth + 1);
        continue;
      }
      walked_.push_back(what + " -> opens " + panels);
      EXPECT_FALSE(after.tappable.empty())
          << what << " opens " << panels << " with no button the player can see";
      check_way_back(page, next, before, after, opened, what + " (" + panels + ")");
      walk(page, next, depth + 1);
    }
  }

  // At least one of the buttons showing over the opened panels leads out of them.
  void check_way_back(const Page& page, const std::vector<std::string>& path, const View& before,
                      const View& opening, const std::vector<std::string>& opened,
                      const std::string& what) {
    std::vector<std::string> tried;
    for (const auto& c : opening.tappable) {
      reach(page, path);
      if (HasFatalFailure()) return;
      const View now = tap_and_settle(c, look());
      if (HasFatalFailure()) return;
      if (leaving() || quitting()) {
        follow_out(what + " > " + c);
        return;
      }
      const bool closed = std::none_of(opened.begin(), opened.end(),
                                       [&](const std::string& p) { return now.shown.count(p); });
      const std::string problem = closed ? goes_on(before, opening, now) : "the panel stays";
      if (problem.empty()) {
        walked_.push_back(what + " > " + c + " -> back");
        return;
      }
      tried.push_back(c + ": " + problem);
    }
    std::string all;
    for (const auto& t : tried) all += "\n  " + t;
    ADD_FAILURE() << what << " has no way back the player can see:" << all;
  }

  void walk_page(const Page& page) {
    SCOPED_TRACE(page.name);
    seen_.clear();
    tapped_.clear();
    walk(page, {}, 0);
    for (const char* b : page.must_tap)
      EXPECT_TRUE(tapped_.count(b)) << page.name << ": the walk never tapped " << b;
  }

  test::TempFolder dir_{"ways_back_"};
  std::unique_ptr<Engine> engine_;
  int launches_ = 0;
  View start_;
  std::string scene_root_ = "HUD";
  std::set<std::string> seen_;
  std::set<std::string> tapped_;
  std::vector<std::string> walked_;
};

TEST_F(WaysBack, EveryPanelOfTheBattleHudLeadsBackToTheBattle) {
  walk_page({"battle",
             0,
             1,
             End::None,
             {},
             {"HUD/InGame/GamePlay/PauseButton", "HUD/PausePanel/Resume", "HUD/PausePanel/Restart",
              "HUD/PausePanel/Home", "HUD/InGame/GamePlay/AutoShoot",
              "HUD/InGame/GamePlay/AirStrike", "HUD/InGame/GamePlay/MedicKit"}});
  walk_page({"battle with no items left",
             0,
             1,
             End::None,
             {{"air_strike_count", 0}, {"medic_pack_count", 0}},
             {"HUD/InGame/GamePlay/AirStrike", "HUD/InGame/GamePlay/MedicKit", "HUD/Store/Back"}});
}

TEST_F(WaysBack, EveryPanelOfTheResultsPagesLeadsBackOrOut) {
  // Level 3 on a fresh profile asks for a rating first, and a yes offers the rating page. The
  // battle runs without the start-up scene's ad object, so the double-coins offer is withdrawn
  // (tests/ads_flow_test.cpp plays it with one).
  walk_page({"campaign results",
             0,
             3,
             End::Won,
             {},
             {"HUD/WantToRate/Yes", "HUD/WantToRate/No", "HUD/RateUs/Rate", "HUD/RateUs/Close",
              "HUD/Results/Campaign/Share", "HUD/ShareAdded/Ok", "HUD/Results/Campaign/Next",
              "HUD/Results/Campaign/Restart", "HUD/Results/Campaign/Home"}});
  for (End end : {End::Won, End::Lost})
    walk_page({end == End::Won ? "team deathmatch won" : "team deathmatch lost",
               1,
               1,
               end,
               {},
               {"HUD/Results/Tdm/CharShow/Continue", "HUD/Results/Tdm/AfterCharShow/Next",
                "HUD/Results/Tdm/AfterCharShow/Restart", "HUD/Results/Tdm/AfterCharShow/Home"}});
}

TEST_F(WaysBack, EveryPanelOfTheDefeatPageLeadsBackOrOut) {
  walk_page({"defeat",
             0,
             1,
             End::Lost,
             {},
             {"HUD/Defeat/Retry", "HUD/Defeat/Home", "HUD/Defeat/Buy", "HUD/Defeat/Coins",
              "HUD/Store/Back", "HUD/NotEnough/Close"}});
}

// The menu from its hub: every page, pop-up and question leads back to the hub, into a
// battle, or out of the game.
TEST_F(WaysBack, EveryPageOfTheMenuLeadsBackOrOut) {
  walk_page({"menu",
             0,
             1,
             End::None,
             {{"language_selected", 1}, {"yes_no_rate_us", -1}, {"levels_unlocked", 2}},
             {"Canvas/MainPage/Play", "Canvas/MainPage/Settings", "Canvas/MainPage/Language",
              "Canvas/MainPage/Maps", "Canvas/MainPage/Exit", "Canvas/WantToRate/Box/Yes",
              "Canvas/WantToRate/Box/No", "Canvas/RateUs/Box/Quit", "Canvas/SettingsPage/Sound",
              "Canvas/SettingsPage/Back", "Canvas/LevelSelection/Levels/Next",
              "Canvas/LevelSelection/Campaign", "Canvas/LevelSelection/Levels/Page/Level 2",
              "Canvas/MapSelection/Map 1", "Canvas/LanguagePage/Back",
              "Canvas/store_panel/AllOffers", "gui:back", "gui:medic 0"},
             "main_menu"});
}

// The store page and the coins panel seen closely: the store holds the battle while it shows,
// opens on the offers of the empty item, and both return to the page they were opened from.
TEST_F(WaysBack, StorePageHoldsTheBattleAndEachPanelReturnsToItsPage) {
  const Page battle{"battle", 0, 1, End::None, {{"air_strike_count", 0}, {"medic_pack_count", 0}},
                    {}};
  reach(battle, {"HUD/InGame/GamePlay/AirStrike"});
  ASSERT_TRUE(world().find("HUD/Store"));
  // Out of air strikes, the store opens on its air-strike offers.
  EXPECT_TRUE(world().find("HUD/Store/Pages/AirStrike"));
  EXPECT_FALSE(world().find("HUD/Store/Pages/Medic"));
  const double held = world().time().time();
  step(30);
  EXPECT_EQ(world().time().time(), held);
  tap("HUD/Store/Back");
  EXPECT_FALSE(world().find("HUD/Store"));
  EXPECT_TRUE(world().find("HUD/InGame/GamePlay"));
  EXPECT_EQ(world().time().time_scale(), 1.f);
  step(30);
  EXPECT_GT(world().time().time(), held);

  const Page defeat{"defeat", 0, 1, End::Lost, {}, {}};
  for (const char* opener : {"HUD/Defeat/Buy", "HUD/Defeat/Coins"}) {
    SCOPED_TRACE(opener);
    reach(defeat, {opener});
    const char* back = world().find("HUD/Store") ? "HUD/Store/Back" : "HUD/NotEnough/Close";
    tap(back);
    step();
    EXPECT_TRUE(world().find("HUD/Defeat"));
    EXPECT_FALSE(world().find("HUD/Store"));
    EXPECT_FALSE(world().find("HUD/NotEnough"));
    EXPECT_EQ(world().time().time_scale(), 1.f);
  }
}

}  // namespace
}  // namespace zx
