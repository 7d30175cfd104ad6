/*
 * Checks game audio without a sound device: each test builds a small world over generated silent
 * WAV clips, plays sources, steps the world in fixed 1/60 s frames and looks at the outcome.
 * Results are read from two places: the Audio service's log of plays, which keeps what was asked
 * for, and the headless backend's voices, which hold the mix that would be heard. Since time moves
 * only through stepping, clip lengths turn into exact frame counts. Clips must be written before a
 * source plays them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/audio/audio.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_registration.h"
#include "platform/audio/audio_source.h"
#include "tests/test_components.h"

namespace zx::test {
namespace {

using ::testing::ElementsAre;

// Half a second is exactly 30 of these steps; the frame counts in the tests rest on that.
constexpr float kDt = 1.f / 60.f;

// Silent 16-bit mono at 1 kHz, `seconds` long.
std::string silence(int milliseconds) {
  std::string w = "RIFF";
  // Appends the low `bytes` bytes of v, lowest first, the byte order RIFF headers use.
  auto put = [&w](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) w.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
  };
  // 1000 samples a second at 2 bytes each make 2 bytes a millisecond, so 500 ms gives 1000 bytes.
  const uint32_t data = static_cast<uint32_t>(milliseconds) * 2;
  // The RIFF size leaves out the first 8 bytes: 36 is the rest of the header up to the samples.
  put(36 + data, 4);
  w += "WAVEfmt ";
  put(16, 4), put(1, 2), put(1, 2), put(1000, 4), put(2000, 4), put(2, 2), put(16, 2);
  w += "data";
  put(data, 4);
  return w + std::string(data, '\0');
}

std::string summary(const PlayRecord& r) {
  return r.clip + " " + r.source + (r.one_shot ? " shot" : "");
}

class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    register_test_components();
    register_audio_components(registry());
    content.write("clips/half.wav", silence(500));
    content.write("clips/one.wav", silence(1000));
    audio = &world.add_service<Audio>(world, content.dir());
  }
  AudioSource& source(const std::string& name, const std::string& clip = "half") {
    auto* s = world.create_object(name).add_component<AudioSource>();
    s->clip = ClipRef{clip};
    return *s;
  }
  // Needs exactly one live voice. A wrong count is reported but does not stop the test, and the
  // first voice is read regardless. The cast relies on the world running the headless backend.
  const VoiceMix& only_mix() {
    auto& voices = static_cast<HeadlessAudioBackend&>(audio->backend()).voices();
    EXPECT_EQ(voices.size(), 1u);
    return voices.begin()->second.mix;
  }
  void steps(int n) {
    for (int i = 0; i < n; ++i) world.step(kDt);
  }
  // Declared before the world, so it is destroyed after it and the folder outlasts the Audio
  // service reading from it.
  TempContent content;
  World world;
  Audio* audio = nullptr;
};

TEST_F(AudioTest, SoundsLastTheirLengthOverPitchInGameTime) {
  struct Case {
    float pitch;
    bool one_shot;
    int frames;  // of the 0.5 s clip
  };
  // Frames are 30 divided by the size of the pitch: 30 / 2 = 15 and 30 / 0.5 = 60. A pitch of -1
  // lasts as long as 1.
  const Case cases[] = {{1.f, false, 30},  {2.f, false, 15}, {0.5f, false, 60},
                        {-1.f, false, 30}, {2.f, true, 15},  {0.5f, true, 60}};
  for (const Case& c : cases) {
    AudioSource& s = source("S");
    s.pitch = c.pitch;
    c.one_shot ? s.play_one_shot(ClipRef{"half"}) : s.play();
    // Stopping one frame short pins the end to a single frame: still playing here, over after the
    // next step.
    steps(c.frames - 1);
    EXPECT_TRUE(s.is_playing()) << c.pitch << (c.one_shot ? " shot" : "");
    steps(1);
    EXPECT_FALSE(s.is_playing()) << c.pitch << (c.one_shot ? " shot" : "");
    EXPECT_EQ(audio->voice_count(), 0u);
    world.destroy(s.object());
  }
}

TEST_F(AudioTest, LoopsPlayUntilStoppedAndOneShotsKeepTheSourcePlaying) {
  AudioSource& s = source("S");
  s.loop = true;
  s.play();
  steps(100);
  EXPECT_TRUE(s.is_playing());
  // 100 frames are 1.667 s; three full rounds of the 0.5 s clip take 1.5 s, leaving 0.167 s into
  // the fourth.
  EXPECT_NEAR(s.time(), 100.f / 60.f - 1.5f, 1e-4f);
  s.stop();
  EXPECT_FALSE(s.is_playing());
  EXPECT_EQ(audio->voice_count(), 0u);

  s.play_one_shot(ClipRef{"half"});  // one-shots never loop
  steps(30);
  EXPECT_FALSE(s.is_playing());

  s.loop = false;
  s.play();
  s.play_one_shot(ClipRef{"one"});
  steps(30);
  EXPECT_TRUE(s.is_playing());  // the clip is over, the one-shot is not
  // The time follows the source's own clip, so it is back at 0 though the one-shot still sounds.
  EXPECT_FLOAT_EQ(s.time(), 0.f);
  steps(30);
  EXPECT_FALSE(s.is_playing());

  s.play();
  steps(10);
  s.play();  // again from the start
  steps(10);
  // A play that carried on instead of restarting would stand at 20 frames here, and one that added
  // a voice would fail the count below.
  EXPECT_NEAR(s.time(), 10.f / 60.f, 1e-4f);
  EXPECT_EQ(audio->voice_count(), 1u);
}

TEST_F(AudioTest, OneShotVolumeIsScaledClampedAndRecorded) {
  Object& rig = world.create_object("Rig");
  rig.transform().set_position({1, 2, 3});
  auto* s = world.create_object("Gun", &rig.transform()).add_component<AudioSource>();
  s->volume = 0.8f;
  s->pitch = 1.5f;
  audio->set_volume(0.5f);
  // Moves the game clock on, so the recorded time is compared with something other than the start.
  steps(3);
  struct Case {
    float scale;
    float volume;
  };
  // Source volume 0.8 times the scale, capped at 1: 0.5 gives 0.4, while 2 would give 1.6 and is
  // held at 1.
  for (const Case& c : {Case{0.5f, 0.4f}, Case{1.f, 0.8f}, Case{2.f, 1.f}, Case{10.f, 1.f}}) {
    s->play_one_shot(ClipRef{"one"}, c.scale);
    const PlayRecord& r = audio->plays().back();
    EXPECT_EQ(r.clip, "one");
    EXPECT_FLOAT_EQ(r.volume, c.volume) << c.scale;
    EXPECT_FLOAT_EQ(r.pitch, 1.5f);
    EXPECT_EQ(r.source, "Rig/Gun");
    EXPECT_TRUE(r.one_shot);
    EXPECT_EQ(r.position, glm::vec3(1, 2, 3));
    EXPECT_DOUBLE_EQ(r.time, world.time().time());
    // The record keeps the volume before the listener's 0.5 is applied; the mix has it after, so
    // 0.4 is heard as 0.2.
    EXPECT_FLOAT_EQ(only_mix().gain, c.volume * 0.5f) << c.scale;  // listener volume too
    // Ends this voice so that only_mix() finds a single one in the next round.
    s->stop();
  }
  audio->set_volume(3.f);
  EXPECT_FLOAT_EQ(audio->volume(), 1.f);
}

TEST_F(AudioTest, PlaysAreRecordedInTheOrderTheyStarted) {
  content.write("scenes/s.json", R"({"objects": [
    {"name": "Music", "components": [{"type": "AudioSource", "clip": "one", "loop": true}]},
    {"name": "Quiet", "components": [{"type": "AudioSource", "clip": "half",
                                      "play_on_awake": false}]},
    {"name": "Door", "components": [{"type": "AudioSource", "clip": "half"}]}]})");
  world.set_scenes(std::make_unique<SceneManager>(world, content.dir()));
  // Loading starts Music and Door by themselves; Quiet has play_on_awake off and waits for the
  // calls below.
  ASSERT_TRUE(world.scenes().load_now("s"));
  world.find("Quiet")->get_component<AudioSource>()->play_one_shot(ClipRef{"one"});
  world.find("Door")->get_component<AudioSource>()->play();
  steps(1);
  world.find("Quiet")->get_component<AudioSource>()->play();
  std::vector<std::string> order;
  for (const PlayRecord& r : audio->plays()) order.push_back(summary(r));
  EXPECT_THAT(order,
              ElementsAre("one Music", "half Door", "one Quiet shot", "half Door", "half Quiet"));
  EXPECT_EQ(audio->voice_count(), 4u);  // Door's first play was restarted
}

TEST_F(AudioTest, PlayClipAtPointUsesATemporarySourceThatGoesWithItsClip) {
  world.create_object("Camera").add_component<AudioListener>();
  AudioSource* s = audio->play_clip_at_point(ClipRef{"half"}, {0, 0, 10}, 0.7f);
  ASSERT_NE(s, nullptr);
  // The Ref tells when the object is gone; the plain pointer `s` must not be used after that.
  const Ref<Object> temp = s->object().ref();
  EXPECT_EQ(temp->transform().position(), glm::vec3(0, 0, 10));
  const PlayRecord& r = audio->plays().back();
  EXPECT_EQ(r.position, glm::vec3(0, 0, 10));
  EXPECT_FLOAT_EQ(r.volume, 0.7f);
  EXPECT_EQ(r.source, "One shot audio");
  EXPECT_NEAR(only_mix().gain, 0.07f, 1e-6f);  // fully 3D, 10 m away
  steps(29);
  EXPECT_TRUE(temp);
  steps(1);
  EXPECT_FALSE(temp);
  EXPECT_EQ(audio->voice_count(), 0u);

  // A clip that cannot be read yields null and must leave no temporary object behind.
  const size_t objects = world.object_count();
  EXPECT_EQ(audio->play_clip_at_point(ClipRef{"nope"}, {0, 0, 0}), nullptr);
  EXPECT_EQ(world.object_count(), objects);
  EXPECT_TRUE(world.log().contains("clips/nope.wav: cannot be read"));
}

TEST_F(AudioTest, TimeScaleAndPauseHoldGameSoundsButNotFreeRunningOnes) {
  AudioSource& game = source("Game");
  AudioSource& menu = source("Menu");
  menu.ignore_listener_pause = true;
  game.play();
  menu.play();
  world.time().set_time_scale(0.f);
  steps(30);
  EXPECT_TRUE(game.is_playing());
  EXPECT_FLOAT_EQ(game.time(), 0.f);
  // The menu sound ran its 30 frames despite the zero time scale, so the one voice left is the
  // game's, held at rate 0.
  EXPECT_FLOAT_EQ(only_mix().rate, 0.f);
  EXPECT_FALSE(menu.is_playing());

  world.time().set_time_scale(1.f);
  audio->set_paused(true);
  menu.play();
  steps(30);
  EXPECT_TRUE(game.is_playing());
  EXPECT_FLOAT_EQ(game.time(), 0.f);
  EXPECT_TRUE(only_mix().paused);
  EXPECT_FALSE(menu.is_playing());
  audio->set_paused(false);

  steps(15);
  game.pause();
  // A source's own pause makes is_playing() false, unlike the listener pause above, under which it
  // stayed true.
  EXPECT_FALSE(game.is_playing());
  steps(30);
  game.unpause();
  EXPECT_NEAR(game.time(), 0.25f, 1e-4f);
  // 15 frames before the pause and 15 after make up the 0.5 s; the 30 paused frames do not count.
  steps(15);
  EXPECT_FALSE(game.is_playing());
}

TEST_F(AudioTest, DistanceAndSpatialBlendSetGainAndPan) {
  world.create_object("Camera").add_component<AudioListener>();  // at the origin, facing +z
  struct Case {
    Rolloff rolloff;
    float blend;
    glm::vec3 at;
    float min, max;
    float gain, pan;
  };
  // Logarithmic gain is min over distance, 1 / 10 = 0.1, and 1 inside min. Linear falls from min
  // to max: (22 - 12) / (22 - 2) = 0.5. Blend mixes with the flat sound: 0.5 * 1 + 0.5 * 0.1 =
  // 0.55, and at 0 position has no effect on gain or pan.
  const Case cases[] = {
      {Rolloff::Logarithmic, 1.f, {0, 0, 10}, 1, 500, 0.1f, 0.f},
      {Rolloff::Logarithmic, 1.f, {0, 0, 0.5f}, 1, 500, 1.f, 0.f},
      {Rolloff::Logarithmic, 1.f, {4, 0, 0}, 1, 500, 0.25f, 1.f},
      {Rolloff::Logarithmic, 1.f, {-2, 0, 0}, 1, 500, 0.5f, -1.f},
      {Rolloff::Logarithmic, 0.5f, {0, 0, 10}, 1, 500, 0.55f, 0.f},
      {Rolloff::Logarithmic, 0.f, {5, 0, 0}, 1, 500, 1.f, 0.f},
      {Rolloff::Linear, 1.f, {0, 0, 12}, 2, 22, 0.5f, 0.f},
      {Rolloff::Linear, 1.f, {0, 0, 30}, 2, 22, 0.f, 0.f},
  };
  for (const Case& c : cases) {
    AudioSource& s = source("S");
    s.transform().set_position(c.at);
    s.rolloff = c.rolloff;
    s.spatial_blend = c.blend;
    s.min_distance = c.min;
    s.max_distance = c.max;
    s.play();
    steps(1);
    EXPECT_NEAR(only_mix().gain, c.gain, 1e-5f) << c.at.x << "," << c.at.z;
    EXPECT_NEAR(only_mix().pan, c.pan, 1e-5f) << c.at.x << "," << c.at.z;
    s.mute = true;
    steps(1);
    // Muting silences the voice but keeps it alive, or only_mix() would find none.
    EXPECT_FLOAT_EQ(only_mix().gain, 0.f);
    world.destroy(s.object());
  }

  AudioSource& far = source("Far");
  far.spatial_blend = 1.f;
  far.transform().set_position({0, 0, 100});
  far.play();
  world.find("Camera")->set_active(false);
  steps(1);
  EXPECT_EQ(audio->listener(), nullptr);
  EXPECT_FLOAT_EQ(only_mix().gain, 1.f);  // nobody to be far from
}

TEST_F(AudioTest, SwitchedOffSourcesStopAndCannotPlay) {
  AudioSource& s = source("S");
  s.loop = true;
  s.play();
  s.set_enabled(false);
  EXPECT_FALSE(s.is_playing());
  s.play();
  EXPECT_FALSE(s.is_playing());
  EXPECT_TRUE(world.log().contains("AudioSource on 'S' cannot play while it is disabled"));

  s.set_enabled(true);  // play_on_awake
  EXPECT_TRUE(s.is_playing());
  // Switching off the whole object ends the voice just as disabling the component does.
  s.object().set_active(false);
  EXPECT_EQ(audio->voice_count(), 0u);

  s.object().set_active(true);
  s.clip = ClipRef{"nope"};
  s.play();
  s.play();
  EXPECT_FALSE(s.is_playing());
  // Two failed plays leave one log line, so a sound triggered again and again does not flood the
  // log.
  EXPECT_EQ(world.log().count("clips/nope.wav: cannot be read"), 1u);
}

}  // namespace
}  // namespace zx::test
