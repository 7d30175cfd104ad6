// The menu's and the HUD's effects as a player sees them: pages slide in after a tap, the
// rating question pops up with its sound, the sound buttons show their setting, the loading
// screen spins and gives a tip, the kill banner pops and goes, the low-health alarm sounds and
// the mission countdown runs through the pause; the results pop-ups grow in, the won page
// glows in and the weapon-unlocked notice turns its glow.

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/driver.h"
#include "app/engine.h"
#include "app/game_commands.h"
#include "app/registration.h"
#include "battle/GameManager.h"
#include "battle/InGameGUI.h"
#include "platform/audio/audio.h"
#include "platform/core/world.h"
#include "platform/device/device.h"
#include "platform/render/camera.h"
#include "platform/scene/scene_manager.h"
#include "platform/storage/profile_store.h"
#include "platform/ui/image.h"
#include "platform/ui/localization.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "player/FPSPlayer.h"
#include "state/battle_session.h"
#include "tests/game_test_support.h"
#include "ui_fx/envDark.h"

namespace zx {
namespace {

class UiFxScene : public ::testing::Test {
 protected:
  void SetUp() override { register_all_components(); }
  void TearDown() override {
    driver_.reset();
    engine_.reset();
    test::reset_game_session();
  }
  void launch(const std::vector<std::pair<const char*, int>>& profile, const char* scene) {
    driver_.reset();
    engine_.reset();
    EngineOptions o;
    o.profile_path = dir_ / ("profile" + std::to_string(++launches_) + ".db");
    engine_ = std::make_unique<Engine>(o);
    for (auto& [key, value] : profile) engine_->profile().set_int(key, value);
    ASSERT_TRUE(engine_->scenes().load_now(scene));
    driver_ = std::make_unique<Driver>(*engine_);
    add_service_commands(*driver_);
    driver_->set_output(out_);
    driver_->set_errors(err_);
  }
  void run(const std::string& script) {
    std::istringstream in(script);
    ASSERT_EQ(driver_->run(in, "fx"), 0) << err_.str();
  }
  // Through the start-up scene, so the ad object comes along into the scene.
  void launch_with_ads(const char* scene) {
    launch({{"language_selected", 1}, {"levels_unlocked", 1}, {"PlayerConsent", 1}}, "startup");
    world().service<Device>()->set_utc_date(parse_utc_date("2026-12-24"));
    run("frames 1\n");
    ASSERT_TRUE(engine_->scenes().load_now(scene));
  }
  float degrees_turned(const glm::quat& from, const glm::quat& to, float* about_z) {
    const glm::quat turn = to * glm::inverse(from);
    *about_z = std::abs(glm::axis(turn).z);
    return glm::degrees(glm::angle(turn));
  }
  World& world() { return engine_->world(); }
  Object& object(const char* path) {
    Object* o = world().find(path, true);
    EXPECT_NE(o, nullptr) << path;
    return *o;
  }
  float page_x(const char* path) {
    return object(path).get_component<RectTransform>()->anchored_position.x;
  }
  int plays_of(const std::string& clip) {
    const auto* audio = world().service<Audio>();
    if (!audio) return 0;
    const auto& p = audio->plays();
    return static_cast<int>(
        std::count_if(p.begin(), p.end(), [&](const PlayRecord& r) { return r.clip == clip; }));
  }

  test::TempFolder dir_{"fx_scene_"};
  int launches_ = 0;
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<Driver> driver_;
  std::ostringstream out_, err_;
};

// Each page of the hub brings its title in from the left every time it is opened; its
// buttons stay where they are, ready for a tap.
TEST_F(UiFxScene, MenuPagesSlideInWhenOpened) {
  launch({{"language_selected", 1}, {"levels_unlocked", 1}}, "main_menu");
  for (const char* page : {"Settings:SettingsPage", "Play:LevelSelection", "Language:LanguagePage",
                           "Maps:MapSelection"}) {
    const std::string p(page);
    const std::string button = p.substr(0, p.find(':')),
                      shown = "Canvas/" + p.substr(p.find(':') + 1);
    const std::string title = shown + "/Title";
    SCOPED_TRACE(button);
    for (int visit = 0; visit < 2; ++visit) {
      run("frames 2\ntap Canvas/MainPage/" + button + "\nframes 1\n");
      float last = page_x(title.c_str());
      EXPECT_LT(last, -300.f) << "starts off to the left";
      for (int i = 0; i < 8; ++i) {
        run("frames 1\n");
        const float x = page_x(title.c_str());
        EXPECT_GT(x, last);
        last = x;
      }
      run("frames 40\n");
      EXPECT_NEAR(page_x(title.c_str()), 0.f, 0.5f) << "at rest";
      run("tap " + shown + "/Back\nexpect active Canvas/MainPage\n");
    }
  }
}

TEST_F(UiFxScene, MusicAndSoundButtonsShowWhetherTheyAreOn) {
  launch({{"language_selected", 1}}, "main_menu");
  run("frames 2\ntap Canvas/MainPage/Settings\nframes 1\n");
  auto icon = [&](const char* path) { return object(path).get_component<Image>()->sprite.name; };
  EXPECT_EQ(icon("Canvas/SettingsPage/Music/Icon"), "icon_music_on");
  EXPECT_EQ(icon("Canvas/SettingsPage/Sound/Icon"), "icon_sound_on");
  run("tap Canvas/SettingsPage/Music\nexpect profile Music == yes\n");
  EXPECT_EQ(icon("Canvas/SettingsPage/Music/Icon"), "icon_music_off");
  EXPECT_EQ(icon("Canvas/SettingsPage/Sound/Icon"), "icon_sound_on");
  run("tap Canvas/SettingsPage/Sound\nexpect profile Sound == yes\n");
  EXPECT_EQ(icon("Canvas/SettingsPage/Sound/Icon"), "icon_sound_off");
  run("tap Canvas/SettingsPage/Music\ntap Canvas/SettingsPage/Sound\n");
  EXPECT_EQ(icon("Canvas/SettingsPage/Music/Icon"), "icon_music_on");
  EXPECT_EQ(icon("Canvas/SettingsPage/Sound/Icon"), "icon_sound_on");

  // The next visit shows each button's own stored setting.
  for (auto [music, sound] : {std::pair{"yes", "no"}, std::pair{"no", "yes"}}) {
    SCOPED_TRACE(std::string("music ") + music + ", sound " + sound);
    launch({{"language_selected", 1}}, "main_menu");
    engine_->profile().set_string("Music", music);
    engine_->profile().set_string("Sound", sound);
    run("frames 2\ntap Canvas/MainPage/Settings\nframes 1\n");
    EXPECT_EQ(icon("Canvas/SettingsPage/Music/Icon"),
              std::string(music) == "yes" ? "icon_music_off" : "icon_music_on");
    EXPECT_EQ(icon("Canvas/SettingsPage/Sound/Icon"),
              std::string(sound) == "yes" ? "icon_sound_off" : "icon_sound_on");
  }
}

// The rating question pops up: small at first, full size within a few tenths of a second,
// with its hit sound when sound is on and without it when off.
TEST_F(UiFxScene, RatingQuestionPopsUpWithItsSound) {
  for (bool muted : {false, true}) {
    SCOPED_TRACE(muted);
    launch({{"language_selected", 1}, {"yes_no_rate_us", -1}}, "main_menu");
    if (muted) engine_->profile().set_string("Sound", "yes");
    run("frames 2\ntap Canvas/MainPage/Exit\nexpect active Canvas/WantToRate\nframes 1\n");
    Object& box = object("Canvas/WantToRate/Box");
    float last = box.transform().local_scale().x;
    EXPECT_LT(last, 0.5f);
    for (int i = 0; i < 5; ++i) {
      run("frames 1\n");
      EXPECT_GT(box.transform().local_scale().x, last);
      last = box.transform().local_scale().x;
    }
    run("frames 30\n");
    EXPECT_FLOAT_EQ(box.transform().local_scale().x, 1.f);
    EXPECT_EQ(plays_of("popup_hit"), muted ? 0 : 1);
    // The answer buttons work on the popped-up box.
    run("tap Canvas/WantToRate/Box/Yes\nexpect active Canvas/RateUs\n");
  }
}

TEST_F(UiFxScene, LoadingScreenSpinsAndGivesATipInTheLanguageInUse) {
  const std::vector<std::string> english = {
      "Aim for the head: head shots pay extra coins", "Medical kits heal you in battle",
      "Upgrade your weapons in the shop", "An air strike clears the enemies in view"};
  for (const char* language : {"en", "es"}) {
    SCOPED_TRACE(language);
    launch({{"language_selected", 1}, {"levels_unlocked", 1}}, "main_menu");
    auto* loc = world().service<Localization>();
    ASSERT_NE(loc, nullptr);
    loc->set_current(language);
    run("frames 2\ntap Canvas/MainPage/Play\ntap Canvas/LevelSelection/Campaign\n"
        "expect active Canvas/LoadingPanel\nframes 1\n");
    Object& spinner = object("Canvas/LoadingPanel/Spinner");
    const glm::quat before = spinner.transform().local_rotation();
    run("frames 1\n");
    EXPECT_LT(std::abs(glm::dot(spinner.transform().local_rotation(), before)), 0.9999f)
        << "turning";
    const std::string tip = object("Canvas/LoadingPanel/Tip").get_component<Text>()->text;
    std::vector<std::string> expected;
    for (const auto& t : english) expected.push_back(loc->text(t));
    EXPECT_NE(std::find(expected.begin(), expected.end(), tip), expected.end()) << tip;
    if (std::string(language) == "es") {
      EXPECT_EQ(std::find(english.begin(), english.end(), tip), english.end()) << tip;
    }
  }
}

// A kill pops the banner up, and it goes by itself a second and a half later; the low-health
// warning is wired to the HUD and sounds when health runs low.
TEST_F(UiFxScene, KillBannerPopsUpAndGoesAndLowHealthSoundsTheAlarm) {
  battle_session().level_no = 1;
  launch({{"levels_unlocked", 1}, {"language_selected", 1}}, "1");
  run("frames 1\ntap HUD/StartPanel/Start\nframes 1\n");
  // What a soldier's death reports to the HUD.
  auto* hud = world().find_object_of_type<InGameGUI>();
  ASSERT_NE(hud, nullptr);
  hud->enemy_died();
  run("frames 1\n");
  Object& banner = object("HUD/InGame/GamePlay/KillBanner");
  ASSERT_TRUE(banner.active_self());
  const float first = banner.transform().local_scale().x;
  EXPECT_LT(first, 0.7f);
  run("frames 10\n");
  EXPECT_GT(banner.transform().local_scale().x, first);
  run("frames 60\n");
  EXPECT_TRUE(banner.active_self());
  run("frames 30\n");
  EXPECT_FALSE(banner.active_self());

  // The low-health warning watches the HUD's own health bar and has its alarm to switch.
  auto* warning = world().find_object_of_type<envDark>();
  ASSERT_NE(warning, nullptr);
  EXPECT_EQ(warning->healthBar.get(),
            object("HUD/InGame/GamePlay/HealthBack/HealthBar").get_component<Image>());
  EXPECT_NE(warning->_anim.get(), nullptr);
  EXPECT_NE(warning->_audio.get(), nullptr);
  EXPECT_FALSE(warning->_anim->enabled()) << "no alarm at full health";

  // A last small hit at 12 % (armour softens hits, so the health is set first): the 25 % line,
  // then the alarm, sounding on its loop.
  FPSPlayer* player = FPSPlayer::instance.get();
  ASSERT_NE(player, nullptr);
  player->hitPoints = 0.12f * player->maximumHitPoints;
  player->ApplyDamage(1.f);
  run("frames 150\n");
  EXPECT_TRUE(warning->_anim->enabled());
  EXPECT_EQ(plays_of("health_25"), 1);
  EXPECT_GE(plays_of("health_alarm"), 1);
}

// The survival mission panel stops game time; its countdown ring runs in real time all the
// same, whole seconds on its label, and goes when it runs out while the panel stays.
TEST_F(UiFxScene, MissionPanelCountdownRunsThroughThePause) {
  battle_session().level_no = 1;
  launch({{"levels_unlocked", 1}, {"language_selected", 1}, {"survivalMode", 1}}, "1");
  run("frames 1\ntap HUD/StartPanel/Start\nframes 2\nexpect active HUD/MissionPanel\n");
  ASSERT_EQ(world().time().time_scale(), 0.f);
  Object& ring = object("HUD/MissionPanel/Countdown");
  const Text* seconds = object("HUD/MissionPanel/Countdown/Seconds").get_component<Text>();
  EXPECT_TRUE(ring.active_self());
  EXPECT_EQ(seconds->text, "5");
  run("frames 90\n");  // 1.5 s of real time: 3.47 left
  EXPECT_EQ(seconds->text, "3");
  EXPECT_LT(ring.get_component<Image>()->fill_amount(), 0.75f);
  run("frames 240\n");
  EXPECT_FALSE(ring.active_self());
  EXPECT_TRUE(object("HUD/MissionPanel").active_self());
}

// The results pop-ups a player meets after a battle: each grows in from a third of its size
// and stands at full size within a few tenths of a second, ready for its button; the doubled
// coins turn their glow behind them all the while.
TEST_F(UiFxScene, ResultsPopUpsGrowInWhenTheirButtonIsTapped) {
  struct Case {
    const char* name;
    bool win;
    const char* button;
    const char* popup;
    const char* close;
  };
  for (const Case c :
       {Case{"coins doubled", true, "HUD/Results/Campaign/Double", "HUD/Doubled", "HUD/Doubled/Ok"},
        Case{"not enough coins", false, "HUD/Defeat/Coins", "HUD/NotEnough",
             "HUD/NotEnough/Close"}}) {
    SCOPED_TRACE(c.name);
    battle_session().level_no = 1;
    launch_with_ads("1");
    run("frames 2\ntap HUD/StartPanel/Start\nframes 5\n");
    if (c.win) {
      GameManager::instance->CallGameWon();
    } else {
      FPSPlayer::instance->ApplyDamage(1e6f);
    }
    run("frames 300\n");
    // The doubled coins come after the video, a few frames after the tap.
    run(std::string("ad next finished\ntap ") + c.button + "\n");
    Object& popup = object(c.popup);
    for (int i = 0; i < 30 && !popup.active_self(); ++i) run("frames 1\n");
    ASSERT_TRUE(popup.active_self());
    run("frames 1\n");
    float last = popup.transform().local_scale().x;
    EXPECT_LT(last, 0.5f);
    for (int i = 0; i < 5; ++i) {
      run("frames 1\n");
      EXPECT_GT(popup.transform().local_scale().x, last);
      last = popup.transform().local_scale().x;
    }
    run("frames 40\n");
    EXPECT_FLOAT_EQ(popup.transform().local_scale().x, 1.f);
    if (c.win) {
      // The glow turns at 45 degrees a second about the screen's axis, in game time.
      Object& shine = object("HUD/Doubled/Shine");
      const glm::quat before = shine.transform().local_rotation();
      run("frames 20\n");
      float about_z = 0.f;
      EXPECT_NEAR(degrees_turned(before, shine.transform().local_rotation(), &about_z),
                  45.f * 20.f / 60.f, 0.5f);
      EXPECT_NEAR(about_z, 1.f, 1e-3f);
    }
    run(std::string("tap ") + c.close + "\nframes 1\n");
    EXPECT_FALSE(popup.active_self());
  }
}

// A won campaign's page glows in behind its figures, from half to fully shown; the battle's
// camera keeps its culling distances as they are set for it every frame.
TEST_F(UiFxScene, WonPageGlowsInAndTheCameraKeepsItsCulling) {
  battle_session().level_no = 1;
  launch({{"levels_unlocked", 1}, {"language_selected", 1}}, "1");
  run("frames 1\ntap HUD/StartPanel/Start\nframes 5\n");
  Camera* camera = object("Player/FPS Player/CameraRig/Main Camera").get_component<Camera>();
  ASSERT_NE(camera, nullptr);
  camera->layer_cull_distances.assign(Camera::kLayers, 7.f);
  run("frames 1\n");
  for (int layer = 0; layer < Camera::kLayers; ++layer) {
    EXPECT_EQ(camera->cull_distance(layer), camera->far_clip) << layer;
  }
  EXPECT_EQ(camera->layer_cull_distances[29], -20.f);

  GameManager::instance->CallGameWon();
  const RawImage* glow = nullptr;
  for (int i = 0; i < 400 && !glow; ++i) {
    run("frames 1\n");
    Object* o = world().find("HUD/Results/Campaign/Glow");
    if (o && o->active_in_scene()) glow = o->get_component<RawImage>();
  }
  ASSERT_NE(glow, nullptr) << "no results page";
  EXPECT_NEAR(glow->color.a, 0.5f, 0.1f) << "half shown at first";
  float last = glow->color.a;
  run("frames 5\n");
  EXPECT_GT(glow->color.a, last);
  run("frames 120\n");
  EXPECT_FLOAT_EQ(glow->color.a, 1.f);
}

// A weapon unlocked by a video shows its notice with a glow turning behind it; OK switches the
// notice off and brings the weapon page back.
TEST_F(UiFxScene, WeaponUnlockedNoticeTurnsItsGlowAndOkSwitchesItOff) {
  launch_with_ads("main_menu");
  const std::string card = "Canvas/Weapon_Selection/Models/Weapon 2";
  run("frames 2\ntap Canvas/MainPage/Weapons\nframes 1\n"
      "tap Canvas/Weapon_Selection/Buttons/NextWeapon\nframes 1\nad next finished\ntap \"" +
      card + "/Locked/Video\"\nframes 5\nexpect active Canvas/WeaponUnlocked\n");
  Object& shine = object("Canvas/WeaponUnlocked/Shine");
  const glm::quat before = shine.transform().local_rotation();
  run("frames 30\n");
  float about_z = 0.f;
  EXPECT_NEAR(degrees_turned(before, shine.transform().local_rotation(), &about_z),
              45.f * 30.f / 60.f, 0.5f);
  EXPECT_NEAR(about_z, 1.f, 1e-3f);
  run("tap Canvas/WeaponUnlocked/Ok\nframes 1\nexpect inactive Canvas/WeaponUnlocked\n"
      "expect active Canvas/Weapon_Selection\n");
}

}  // namespace
}  // namespace zx
