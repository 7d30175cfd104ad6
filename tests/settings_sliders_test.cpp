// The settings page's sliders, the music and effect sources that follow them, and the battle
// music, through the real menu and battle scenes.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "audio/AudioPause.h"
#include "audio/ingame_music.h"
#include "audio/music_sound_on_off.h"
#include "platform/audio/audio.h"
#include "platform/audio/audio_source.h"
#include "platform/input/input.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"
#include "player/SmoothMouseLook.h"
#include "tests/battle_flow_fixture.h"
#include "tests/menu_test_support.h"

namespace battle_flow {
namespace {

// Drives the settings page with taps and finger events, then follows each slider's value into the
// stored profile, the battle session and the components that use it. The page must be open before
// slider or touch is called, since both look up its objects and use them at once. touch feeds
// Input and runs a frame after each event, so press, drag and release are seen apart. The last
// test needs no menu and starts a battle with launch.
class Settings : public BattleFlow {
 protected:
  void open_settings() {
    ASSERT_NO_FATAL_FAILURE(zx::test::open_menu_scene(engine_, dir_ / "settings.db"));
    tap("Canvas/MainPage/Settings");
    step();
  }
  zx::Slider& slider(const std::string& name) {
    return *world().find("Canvas/SettingsPage/" + name)->get_component<zx::Slider>();
  }
  // A finger down in the middle of the slider, dragged to a fraction of its width (past an
  // end it holds there) and lifted.
  void touch(const std::string& name, float at) {
    const zx::Rect r = zx::ui_space_of(*world().find("Canvas/SettingsPage/" + name)).screen_rect();
    // An end is overshot by a fifth of the width, so the result does not hang on hitting the last
    // pixel. On a slider from x 100 to 200, 0 moves the finger to 80, 0.5 to 150 and 1 to 220.
    const float to = at <= 0.f ? -0.2f : at >= 1.f ? 1.2f : at;
    const glm::vec2 p{r.min.x + to * (r.max.x - r.min.x), r.center().y};
    auto* input = world().service<zx::Input>();
    input->touch_begin(1, r.center().x, r.center().y);
    step();
    input->touch_move(1, p.x, p.y);
    step();
    input->touch_end(1, p.x, p.y);
    step();
  }
  // The fallback of -1 lies below every value expected here, so a key that was not written fails
  // the comparison.
  float stored(const char* key) { return profile().get_float(key, -1.f); }
};

TEST_F(Settings, FourSlidersOnAFreshProfileAndAtTheirEnds) {
  open_settings();
  for (const char* s : {"MusicVolume", "SoundVolume", "Sensitivity", "PlayerSpeed"}) {
    SCOPED_TRACE(s);
    EXPECT_FLOAT_EQ(slider(s).value(), 0.5f);
  }
  EXPECT_FLOAT_EQ(stored("music_value"), 0.5f);
  EXPECT_FLOAT_EQ(stored("sound_value"), 0.5f);
  // Sensitivity is doubled twice on its way: slider 0.5 is stored as 1, and SmoothMouseLook works
  // with 2.
  EXPECT_FLOAT_EQ(stored("sen_value"), 1.f);
  EXPECT_FLOAT_EQ(stored("PlayerSen"), 0.5f);
  EXPECT_FLOAT_EQ(SmoothMouseLook::sensitivityAmt, 2.f);

  struct End {
    float at;
    float volume, sen_value, effective;
  };
  // At the low end sensitivity keeps a floor while the other three reach 0: 0.1 is stored and 0.2
  // takes effect. At the high end 1 becomes 2, then 4.
  for (End e : {End{0.f, 0.f, 0.1f, 0.2f}, End{1.f, 1.f, 2.f, 4.f}}) {
    SCOPED_TRACE(e.at);
    for (const char* s : {"MusicVolume", "SoundVolume", "Sensitivity", "PlayerSpeed"})
      touch(s, e.at);
    EXPECT_FLOAT_EQ(stored("music_value"), e.volume);
    EXPECT_FLOAT_EQ(battle_session().music_volume, e.volume);
    EXPECT_FLOAT_EQ(stored("sound_value"), e.volume);
    EXPECT_FLOAT_EQ(battle_session().sound_volume, e.volume);
    EXPECT_FLOAT_EQ(stored("PlayerSen"), e.volume);
    EXPECT_FLOAT_EQ(stored("sen_value"), e.sen_value);
    EXPECT_FLOAT_EQ(battle_session().SensitivityNew, e.sen_value);
    EXPECT_FLOAT_EQ(SmoothMouseLook::sensitivityAmt, e.effective);
  }
}

TEST_F(Settings, StoredValuesAreReadWithinTheirRanges) {
  struct Case {
    float music, sen;
    float slider_music, slider_sen;
  };
  // Values out of range are clamped and NaN gives the default. A sensitivity of 9 counts as 2, so
  // the slider shows 1; 0 counts as 0.1, so it shows 0.05; NaN shows 0.5, as on a fresh profile.
  const Case cases[] = {{7.f, 9.f, 1.f, 1.f}, {-3.f, 0.f, 0.f, 0.05f}, {NAN, NAN, 0.5f, 0.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.music);
    ASSERT_NO_FATAL_FAILURE(
        zx::test::open_menu_scene(engine_, dir_ / ("range" + std::to_string(c.music) + ".db"),
                                  {.prepare = [&](zx::ProfileStore& p) {
                                    p.set_float("music_value", c.music);
                                    p.set_float("sen_value", c.sen);
                                  }}));
    tap("Canvas/MainPage/Settings");
    step();
    EXPECT_FLOAT_EQ(slider("MusicVolume").value(), c.slider_music);
    EXPECT_FLOAT_EQ(slider("Sensitivity").value(), c.slider_sen);
    EXPECT_FLOAT_EQ(SmoothMouseLook::sensitivityAmt, c.slider_sen * 4.f);
  }
}

TEST_F(Settings, EffectSourcesAreMutedAtSoundVolumeZeroAndMusicFollowsItsVolume) {
  open_settings();
  // An effect source beside the menu's music.
  zx::Object& fx = world().create_object("Effects");
  auto* a = fx.add_component<zx::AudioSource>();
  auto* b = fx.add_component<zx::AudioSource>();
  // Added after both sources, so they are there to be found whenever it looks for them.
  fx.add_component<music_sound_on_off>();
  auto* music = world().find("Menu Music")->get_component<zx::AudioSource>();
  ASSERT_TRUE(music->is_playing());
  EXPECT_TRUE(music->loop);

  touch("SoundVolume", 0.f);
  touch("MusicVolume", 0.f);
  step();
  EXPECT_TRUE(a->mute);
  EXPECT_TRUE(b->mute);
  EXPECT_FLOAT_EQ(music->volume, 0.f);
  EXPECT_FALSE(music->mute) << "the music toggle is on";

  touch("SoundVolume", 1.f);
  touch("MusicVolume", 1.f);
  step();
  EXPECT_FALSE(a->mute);
  EXPECT_FALSE(b->mute);
  EXPECT_FLOAT_EQ(a->volume, 1.f);
  EXPECT_FLOAT_EQ(music->volume, 1.f);
}

TEST_F(Settings, MutedMusicPlaysUntilItsVolumeIsZero) {
  open_settings();
  auto* music = world().find("Menu Music")->get_component<zx::AudioSource>();
  tap("Canvas/SettingsPage/Music");  // the music toggle: muted
  step(2);
  ASSERT_TRUE(battle_session().isMusicMute);
  // The toggle alone sets the session's flag and leaves the source unmuted. It takes the flag and
  // a volume of 0 together to mute it, and raising the volume to 0.5 undoes that.
  EXPECT_FALSE(music->mute);
  touch("MusicVolume", 0.f);
  step(2);
  EXPECT_TRUE(music->mute);
  touch("MusicVolume", 0.5f);
  step(2);
  EXPECT_FALSE(music->mute);
}

TEST_F(Settings, SoundMuteIsReadFromTheKeyTheToggleWrites) {
  open_settings();
  tap("Canvas/SettingsPage/Sound");
  ASSERT_EQ(profile().get_string("Sound", ""), "yes");
  // Cleared by hand after the toggle has stored its value, so the flag can only come back from the
  // profile. No frame runs before the check, so this has to happen while AudioPause is being
  // added.
  battle_session().isSoundMute = false;
  world().create_object("Fx").add_component<zx::AudioSource>();
  world().find("Fx")->add_component<AudioPause>();
  EXPECT_TRUE(battle_session().isSoundMute);
}

TEST_F(BattleFlow, BattleMusicLoopsAndChangesTrack) {
  launch();
  zx::Object* o = world().find("Battle Music");
  ASSERT_NE(o, nullptr);
  auto* source = o->get_component<zx::AudioSource>();
  EXPECT_TRUE(source->is_playing());
  EXPECT_TRUE(source->loop);
  ASSERT_NE(o->get_component<ingame_music>(), nullptr);
  struct Case {
    int i;
    const char* clip;
  };
  // Tracks 2 and 0 share a clip and follow each other, so the exact count of new plays shows that
  // a change starts the clip again even when its name stays the same.
  for (Case c : {Case{1, "battle_music"}, Case{2, "menu_music"}, Case{0, "menu_music"},
                 Case{1, "battle_music"}}) {
    const size_t from = world().service<zx::Audio>()->plays().size();
    o->send_message("change_music", c.i);
    const auto& plays = world().service<zx::Audio>()->plays();
    ASSERT_EQ(plays.size(), from + 1);
    EXPECT_EQ(plays.back().clip, c.clip);
    EXPECT_TRUE(plays.back().looped);
    EXPECT_TRUE(source->is_playing());
  }
  // A loop outlasts its clip.
  step_seconds(8.f);
  EXPECT_TRUE(source->is_playing());
}

}  // namespace
}  // namespace battle_flow
