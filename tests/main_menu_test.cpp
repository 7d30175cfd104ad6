// The menu scene as a player meets it: the first start, the battle buttons, the way back from
// a won battle's next button, the settings toggles and the exit flow, all through taps.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ads/Share.h"
#include "app/driver.h"
#include "app/engine.h"
#include "app/game_commands.h"
#include "app/registration.h"
#include "battle/GameManager.h"
#include "menus/main_menu_1.h"
#include "menus/nec_selection.h"
#include "menus/store_selection.h"
#include "platform/core/world.h"
#include "platform/device/device.h"
#include "platform/scene/scene_manager.h"
#include "platform/services/share_bridge.h"
#include "platform/storage/profile_store.h"
#include "platform/ui/rect_transform.h"
#include "state/GameManager1.h"
#include "state/battle_session.h"
#include "tests/game_test_support.h"
#include "tests/menu_test_support.h"

namespace zx {
namespace {

using test::Heard;

class MainMenu : public ::testing::Test {
 protected:
  void SetUp() override { register_all_components(); }
  void TearDown() override {
    driver_.reset();
    engine_.reset();
    test::reset_game_session();
  }

  // A launch with the given Profile values (none: an empty Profile), straight into the menu.
  void launch(const std::vector<std::pair<const char*, int>>& profile, const char* scene) {
    driver_.reset();
    engine_.reset();
    EngineOptions o;
    o.profile_path = dir_ / ("profile" + std::to_string(++launches_) + ".db");
    engine_ = std::make_unique<Engine>(o);
    for (auto& [key, value] : profile) engine_->profile().set_int(key, value);
    ASSERT_TRUE(engine_->scenes().load_now(scene));
    if (Object* cam = engine_->world().find("Main Camera")) camera_ = cam->add_component<Heard>();
    Object& ads = engine_->world().create_object("Ads");
    ads.set_tag("ads_obj");
    ads_ = ads.add_component<Heard>();
    driver_ = std::make_unique<Driver>(*engine_);
    add_service_commands(*driver_);
    driver_->set_output(out_);
    driver_->set_errors(err_);
  }
  // The menu as the last battle left it: its mode, and the survival flag in the Profile.
  void open_after(int mode_num, int survival, int unlocked) {
    GameManager::reset_session();
    battle_session().ModeNum = mode_num;
    launch({{"survivalMode", survival}, {"levels_unlocked", unlocked}, {"language_selected", 1}},
           "main_menu");
  }
  int run(const std::string& script) {
    std::istringstream in(script);
    return driver_->run(in, "menu");
  }
  bool quit() { return engine_->world().service<Device>()->quit_requested(); }

  test::TempFolder dir_{"menu_"};
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<Driver> driver_;
  std::ostringstream out_, err_;
  Heard* camera_ = nullptr;
  Heard* ads_ = nullptr;
  int launches_ = 0;
};

TEST_F(MainMenu, FirstStartAsksForTheLanguageAndKeepsTheChoice) {
  launch({}, "main_menu");
  ASSERT_EQ(run("frames 2\n"
                "expect active Canvas/LanguagePage\nexpect inactive Canvas/MainPage\n"
                "expect profile language_selected == 1\nexpect profile LangNum == 1\n"
                "expect profile levels_unlocked == 1\n"
                "tap \"Canvas/LanguagePage/Language 3\"\n"
                "expect profile language_selected == 3\n"
                "expect inactive Canvas/LanguagePage\nexpect active Canvas/MainPage\n"),
            0)
      << err_.str();
  EXPECT_EQ(ads_->messages.front(), "ShowBanner 4");
  EXPECT_EQ(camera_->count("Click"), 1);

  // The next start opens on the hub, the language kept.
  launch({{"language_selected", 3}}, "main_menu");
  ASSERT_EQ(run("frames 2\nexpect active Canvas/MainPage\nexpect inactive Canvas/LanguagePage\n"
                "expect profile language_selected == 3\n"),
            0)
      << err_.str();
}

// A level button's battle begins past the weapon and robot pages.
constexpr const char* kThroughThePages =
    "expect active Canvas/Weapon_Selection\ntap Canvas/Weapon_Selection/Buttons/Next\n"
    "tap Canvas/Character_Selection/Buttons/Next\n";

TEST_F(MainMenu, EachBattleButtonStartsItsOwnModeWhateverTheLastBattleWas) {
  struct Case {
    const char* button;
    int mode_num, survival, level;
  };
  const Case cases[] = {
      {"Levels/Page/Level 3", 0, 0, 3},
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
                    std::string(c.button) + "\"\n" + (c.level == 3 ? kThroughThePages : "") +
                    "expect active Canvas/LoadingPanel\n"
                    "expect static GameManager.ModeNum == " +
                    std::to_string(c.mode_num) +
                    "\nexpect profile survivalMode == " + std::to_string(c.survival) +
                    "\n"
                    "expect static GameManager.level_no == " +
                    std::to_string(c.level) + "\nuntil scene 1 timeout 20\n"),
                0)
          << err_.str();
    }
  }
}

// A map starts the highest unlocked level as a campaign battle, and the menu's controller
// goes with the page.
TEST_F(MainMenu, AMapStartsTheHighestUnlockedLevel) {
  open_after(1, 1, 6);
  ASSERT_EQ(run("frames 2\ntap Canvas/MainPage/Maps\nexpect active Canvas/MapSelection\n"
                "tap \"Canvas/MapSelection/Map 2\"\n"
                "expect static GameManager.MapSelected == 2\n"
                "expect static GameManager.level_no == 6\nexpect static GameManager.ModeNum == 0\n"
                "expect profile survivalMode == 0\nexpect inactive Menu\n"
                "until scene 1 timeout 20\n"),
            0)
      << err_.str();
}

// Won, next, and the menu opens on the level page of the level just unlocked, once.
TEST_F(MainMenu, TheResultsNextButtonReturnsToTheLevelPage) {
  battle_session().level_no = 1;
  launch({{"levels_unlocked", 1}, {"language_selected", 1}, {"yes_no_rate_us", 0}}, "1");
  ASSERT_EQ(run("frames 1\ntap HUD/StartPanel/Start\nframes 1\n"), 0) << err_.str();
  ASSERT_NE(GameManager::instance.get(), nullptr);
  GameManager::instance->game_won_called();
  ASSERT_EQ(run("until active HUD/Results/Campaign/Next timeout 10\n"
                "tap HUD/Results/Campaign/Next\nuntil scene main_menu timeout 20\nframes 2\n"
                "expect active Canvas/LevelSelection\nexpect inactive Canvas/MainPage\n"
                "expect inactive Canvas/LanguagePage\n"
                "expect static GameManager1.make_weapon_selection == false\n"
                "expect profile levels_unlocked == 2\nexpect static GameManager.level_no == 2\n"
                "expect active \"Canvas/LevelSelection/Levels/Page/Level 2\"\n"
                "expect inactive \"Canvas/LevelSelection/Levels/Page/Lock 2\"\n"
                "expect active \"Canvas/LevelSelection/Levels/Page/Lock 3\"\n"
                "tap \"Canvas/LevelSelection/Levels/Page/Level 2\"\n" +
                std::string(kThroughThePages) +
                "expect static GameManager.level_no == 2\nuntil scene 1 timeout 20\n"),
            0)
      << err_.str();
}

TEST_F(MainMenu, BackButtonsReturnToTheHub) {
  for (const char* page : {"Play:LevelSelection", "Settings:SettingsPage", "Language:LanguagePage",
                           "Maps:MapSelection"}) {
    const std::string p(page);
    const std::string button = p.substr(0, p.find(':')), shown = p.substr(p.find(':') + 1);
    SCOPED_TRACE(button);
    open_after(0, 0, 1);
    ASSERT_EQ(run("frames 2\ntap Canvas/MainPage/" + button + "\nexpect active Canvas/" + shown +
                  "\nexpect inactive Canvas/MainPage\ntap Canvas/" + shown +
                  "/Back\nexpect active Canvas/MainPage\nexpect inactive Canvas/" + shown +
                  "\nexpect inactive Canvas/LoadingPanel\nexpect scene main_menu\n"),
              0)
        << err_.str();
  }
}

// Sound on clicks before and after the change, sound off only after; music flips alone.
TEST_F(MainMenu, SettingsToggleSoundAndMusicAndKeepThem) {
  open_after(0, 0, 1);
  ASSERT_EQ(run("frames 2\ntap Canvas/MainPage/Settings\n"), 0) << err_.str();
  camera_->messages.clear();
  ASSERT_EQ(run("tap Canvas/SettingsPage/Sound\nexpect profile Sound == yes\n"
                "expect static GameManager1.isSoundMute == true\n"),
            0)
      << err_.str();
  EXPECT_EQ(camera_->count("Click"), 1);
  ASSERT_EQ(run("tap Canvas/SettingsPage/Sound\nexpect profile Sound == no\n"
                "expect static GameManager1.isSoundMute == false\n"),
            0)
      << err_.str();
  EXPECT_EQ(camera_->count("Click"), 3);
  ASSERT_EQ(run("tap Canvas/SettingsPage/Music\nexpect profile Music == yes\n"
                "expect static GameManager1.isMusicMute == true\nexpect profile Sound == no\n"),
            0)
      << err_.str();

  // A later visit starts from what was stored.
  launch({{"language_selected", 1}}, "main_menu");
  engine_->profile().set_string("Sound", "yes");
  ASSERT_EQ(run("frames 2\nexpect field Menu isSoundMute == true\n"
                "expect field Menu isMusicMute == false\n"
                "tap Canvas/MainPage/Settings\ntap Canvas/SettingsPage/Sound\n"
                "expect profile Sound == no\n"),
            0)
      << err_.str();
}

// The exit button by the stored answer to the rating question.
TEST_F(MainMenu, ExitAsksToRateOnceThenQuitsOrShowsTheRatePage) {
  struct Case {
    const char* name;
    int yes_no_rate_us;
    std::string taps;
    bool quits;
    const char* shown;  // a page left showing, or nothing
    int stored;
  };
  const Case cases[] = {
      {"declined before", 0, "tap Canvas/MainPage/Exit\n", true, nullptr, 0},
      {"agreed before", 1, "tap Canvas/MainPage/Exit\n", false, "Canvas/RateUs", 1},
      {"not asked yet", -1, "tap Canvas/MainPage/Exit\n", false, "Canvas/WantToRate", -1},
      // The question covers the hub; a second exit comes from the operation itself, as a
      // phone's back key would ask for it.
      {"asked, exit again", -1,
       "tap Canvas/MainPage/Exit\nexpect active Canvas/WantToRate\ncall Menu exit\n", true, nullptr,
       -1},
      {"asked, no", -1, "tap Canvas/MainPage/Exit\ntap Canvas/WantToRate/Box/No\n", true, nullptr,
       0},
      {"asked, yes", -1, "tap Canvas/MainPage/Exit\ntap Canvas/WantToRate/Box/Yes\n", false,
       "Canvas/RateUs", 1},
      {"asked, yes, quit", -1,
       "tap Canvas/MainPage/Exit\ntap Canvas/WantToRate/Box/Yes\ntap Canvas/RateUs/Box/Quit\n",
       true, nullptr, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    launch({{"language_selected", 1}, {"yes_no_rate_us", c.yes_no_rate_us}}, "main_menu");
    ASSERT_EQ(run("frames 2\n" + c.taps +
                  "expect profile yes_no_rate_us == " + std::to_string(c.stored) + "\n"),
              0)
        << err_.str();
    EXPECT_EQ(quit(), c.quits);
    if (c.shown) {
      EXPECT_EQ(run(std::string("expect active ") + c.shown + "\n"), 0) << err_.str();
    }
    // The exit banner is asked for on every exit.
    EXPECT_GE(ads_->count("ShowBanner 4"), 1);
  }
}

TEST_F(MainMenu, RateLinkIsOpenedAndRemembered) {
  open_after(0, 0, 1);
  ASSERT_EQ(run("set static links.rate_us_link https://rate.zorvex.test/app\n"
                "frames 2\ntap Canvas/MainPage/RateUs\nexpect profile rate_us_pressed == 1\n"),
            0)
      << err_.str();
  const auto& opened = engine_->world().service<Device>()->opened_urls();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], "https://rate.zorvex.test/app");
}

// The hub's share button opens the share panel, whose share button hands the recommendation
// with the current rating link to the share bridge; without the plugin nothing is shared.
TEST_F(MainMenu, ShareHandsTheRecommendationWithTheRatingLinkToTheShareSheet) {
  for (const bool plugin : {true, false}) {
    SCOPED_TRACE(plugin);
    Share::reset_session();
    open_after(0, 0, 1);
    ShareBridge& sheet = *engine_->world().service<ShareBridge>();
    sheet.set_plugin_available(plugin);
    ASSERT_EQ(run("set static links.rate_us_link https://rate.zorvex.test/app\n"
                  "frames 2\ntap Canvas/MainPage/Share\nexpect active Canvas/SharePanel\n"),
              0)
        << err_.str();
    EXPECT_TRUE(sheet.calls().empty()) << "opening the panel shares nothing yet";
    ASSERT_EQ(run("tap Canvas/SharePanel/Box/Share\nexpect inactive Canvas/SharePanel\n"), 0)
        << err_.str();
    if (!plugin) {
      EXPECT_TRUE(sheet.calls().empty());
      EXPECT_EQ(run("expect log \"sharePluginClass is null\"\n"), 0) << err_.str();
      continue;
    }
    ASSERT_EQ(sheet.calls().size(), 1u);
    EXPECT_EQ(sheet.calls()[0],
              (ShareCall{"Zorvex", "Real awesome game",
                         "Try this game as a challenge https://rate.zorvex.test/app"}));
    EXPECT_EQ(run("expect log \"share call end\"\n"), 0) << err_.str();
  }
}

// The share panel's back button closes it without sharing, and the hub's share can be
// opened again afterwards.
TEST_F(MainMenu, TheSharePanelsBackButtonSharesNothing) {
  Share::reset_session();
  open_after(0, 0, 1);
  ShareBridge& sheet = *engine_->world().service<ShareBridge>();
  sheet.set_plugin_available(true);
  ASSERT_EQ(run("frames 2\ntap Canvas/MainPage/Share\ntap Canvas/SharePanel/Box/Back\n"
                "expect inactive Canvas/SharePanel\ntap Canvas/MainPage/Share\n"
                "expect active Canvas/SharePanel\n"),
            0)
      << err_.str();
  EXPECT_TRUE(sheet.calls().empty());
  EXPECT_EQ(camera_->count("Click"), 2) << "each press of the hub's share button clicks";
}

// The rate pop-up of the exit flow covers the hub: rating opens the store's rating page and
// brings the hub back without its banner; its other button quits with a click.
TEST_F(MainMenu, TheExitRatePopUpRatesAndReturnsToTheHubOrQuits) {
  struct Case {
    const char* button;
    bool quits;
    int rate_links;
  };
  for (const Case c : {Case{"Rate", false, 1}, Case{"Quit", true, 0}}) {
    SCOPED_TRACE(c.button);
    launch({{"language_selected", 1}, {"yes_no_rate_us", 1}}, "main_menu");
    ASSERT_EQ(run("set static links.rate_us_link https://rate.zorvex.test/app\n"
                  "frames 2\ntap Canvas/MainPage/Exit\nexpect active Canvas/RateUs\n"
                  "expect inactive Canvas/MainPage\nframes 30\n"),
              0)
        << err_.str();
    const int clicks = camera_->count("Click");
    const int hides = ads_->count("HideBanner");
    ASSERT_EQ(run(std::string("tap Canvas/RateUs/Box/") + c.button + "\n"), 0) << err_.str();
    EXPECT_EQ(quit(), c.quits);
    const auto& opened = engine_->world().service<Device>()->opened_urls();
    EXPECT_EQ(
        static_cast<int>(std::count(opened.begin(), opened.end(), "https://rate.zorvex.test/app")),
        c.rate_links);
    if (c.quits) {
      EXPECT_EQ(camera_->count("Click"), clicks + 1);
      continue;
    }
    EXPECT_EQ(ads_->count("HideBanner"), hides + 1);
    EXPECT_EQ(run("expect inactive Canvas/RateUs\nexpect active Canvas/MainPage\n"
                  "tap Canvas/MainPage/Play\n"),
              0)
        << "the hub answers taps again\n"
        << err_.str();
  }
}

// The store and the coins panel are told the page they were opened from, which is put away,
// and bring it back when they close.
TEST_F(MainMenu, StoreAndCoinsPanelRememberThePageTheyOpenedFrom) {
  open_after(0, 0, 1);
  ASSERT_EQ(run("frames 2\ntap Canvas/MainPage/Store\n"
                "expect inactive Canvas/MainPage\nexpect active Canvas/store_panel\n"
                "tap Canvas/store_panel/Back\nexpect active Canvas/MainPage\n"
                "expect inactive Canvas/store_panel\n"
                "tap Canvas/MainPage/BuyCoins\nexpect inactive Canvas/MainPage\n"
                "expect active Canvas/nec_panel\ntap Canvas/nec_panel/Ok\n"
                "expect active Canvas/MainPage\nexpect inactive Canvas/nec_panel\n"),
            0)
      << err_.str();
  World& w = engine_->world();
  ASSERT_EQ(run("tap Canvas/MainPage/Settings\ntap Canvas/SettingsPage/Store\n"
                "expect inactive Canvas/SettingsPage\nexpect active Canvas/store_panel\n"
                "expect active Canvas/store_panel/Pages/AirStrike\n"),
            0)
      << err_.str();
  EXPECT_EQ(w.find("Canvas/store_panel")->get_component<store_selection>()->prev_panel.get(),
            w.find("Canvas/SettingsPage", true));
  ASSERT_EQ(run("tap Canvas/store_panel/Back\n"
                "expect active Canvas/SettingsPage\ntap Canvas/SettingsPage/BuyCoins\n"
                "expect inactive Canvas/SettingsPage\nexpect active Canvas/nec_panel\n"),
            0)
      << err_.str();
  EXPECT_EQ(w.find("Canvas/nec_panel")->get_component<nec_selection>()->prev_panel.get(),
            w.find("Canvas/SettingsPage", true));
  ASSERT_EQ(run("tap Canvas/nec_panel/Ok\nexpect active Canvas/SettingsPage\n"), 0) << err_.str();
}

// The test range the weapon page's test buttons load leads back to the menu.
TEST_F(MainMenu, TheTestRangeLeadsBackToTheMenu) {
  launch({{"language_selected", 1}}, "assult_scene");
  ASSERT_EQ(run("frames 2\ntap Canvas/Back\nexpect active Canvas/LoadingPanel\n"
                "until scene main_menu timeout 10\nframes 2\nexpect active Canvas/MainPage\n"),
            0)
      << err_.str();
}

// The page the menu controller reaches through its class-wide handle is gone with the scene.
TEST_F(MainMenu, TheControllersHandleReadsEmptyOnceTheMenuIsGone) {
  open_after(0, 0, 1);
  ASSERT_EQ(run("frames 2\n"), 0);
  ASSERT_NE(main_menu_1::instance.get(), nullptr);
  ASSERT_EQ(run("tap Canvas/MainPage/Play\ntap Canvas/LevelSelection/Campaign\n"
                "until scene 1 timeout 20\nframes 1\n"),
            0)
      << err_.str();
  EXPECT_EQ(main_menu_1::instance.get(), nullptr);
}

}  // namespace
}  // namespace zx
