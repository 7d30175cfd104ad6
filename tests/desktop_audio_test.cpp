/*
 * Checks desktop sound from the bottom up: the mixing functions alone, then the SDL backend with
 * and without a device, then the audio service playing a clip through that backend. The mixer
 * tests start a voice on a tiny float clip, mix a few frames and compare them with numbers worked
 * out by hand, while remix_voice plays the part of the game correcting a running voice. In the
 * backend, play, mix and stop take effect at the next update, and the device mixes on its own
 * thread, so those tests call update first and then poll. Between these tests, the committed clip
 * files are checked for format, loudness and presence.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <thread>

#include "app/engine.h"
#include "platform/audio/audio.h"
#include "platform/audio/audio_registration.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/desktop/sdl_audio_backend.h"
#include "platform/core/log.h"
#include "tests/test_components.h"

namespace zx::test {
namespace {

// At 1000 frames a second one frame lasts a millisecond, so a position of 0.002 s is frame 2 and
// the expected values can be counted by hand.
constexpr int kOutRate = 1000;

// A float clip holding exactly `samples` (interleaved when stereo).
std::shared_ptr<const AudioClip> clip_of(std::vector<float> samples, int rate = kOutRate,
                                         int channels = 1) {
  auto c = std::make_shared<AudioClip>();
  c->format = SampleFormat::Float32;
  c->channels = channels;
  c->sample_rate = rate;
  // A frame holds one sample for each channel: four samples make four mono frames or two stereo
  // ones.
  c->frames = samples.size() / channels;
  // The clip keeps raw bytes, so the buffer is sized in bytes and the floats are copied in
  // unchanged.
  c->data.resize(samples.size() * sizeof(float));
  std::memcpy(c->data.data(), samples.data(), c->data.size());
  return c;
}

// Each frame has a value of its own, i / n, so a sample read from the wrong place shows. With n =
// 8 the steps are 0.125, which a float holds exactly.
std::vector<float> ramp(int n) {
  std::vector<float> v;
  for (int i = 0; i < n; ++i) v.push_back(static_cast<float>(i) / n);
  return v;
}

// Leaves position at its default; tests that start elsewhere or correct a running voice set it
// themselves.
VoiceMix mix_with(float gain = 1.f, float pan = 0.f, float rate = 1.f, bool loop = false) {
  VoiceMix m;
  m.gain = gain;
  m.pan = pan;
  m.rate = rate;
  m.loop = loop;
  return m;
}

// Left and right channels of `frames` output frames of one voice.
struct Heard {
  std::vector<float> left, right;
};
// Mixes one voice into a silent buffer and splits the interleaved result. The voice is changed by
// this: its cursor moves on, so a second call continues where the first one stopped.
Heard hear(MixVoice& v, size_t frames, int out_rate = kOutRate) {
  // Must start at zero because mix_voices adds to what the buffer already holds.
  std::vector<float> out(frames * 2, 0.f);
  mix_voices(std::span<MixVoice>(&v, 1), out, out_rate);
  Heard h;
  for (size_t i = 0; i < frames; ++i) {
    h.left.push_back(out[2 * i]);
    h.right.push_back(out[2 * i + 1]);
  }
  return h;
}

void expect_samples(const std::vector<float>& got, const std::vector<float>& want,
                    const std::string& label) {
  // Guards the indexing below. A fatal failure leaves only this helper, so the calling test goes
  // on with its next check.
  ASSERT_EQ(got.size(), want.size()) << label;
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-5f) << label << " @" << i;
}

// The table gives the final factor of each side. Gain 0.25 with pan 0.5 keeps 0.25 on the right
// and leaves 0.25 * (1 - 0.5) = 0.125 on the left; pan -3 counts as -1.
TEST(DesktopMixer, GainAndPanScaleEachSide) {
  struct Case {
    float gain, pan, left, right;
  };
  // Pan lowers only the far side: a centred sound keeps its full gain on both.
  const Case cases[] = {
      {0.5f, -1.f, 0.5f, 0.f},      {0.5f, 0.f, 0.5f, 0.5f},
      {0.5f, 1.f, 0.f, 0.5f},       {1.f, -0.5f, 1.f, 0.5f},
      {0.25f, 0.5f, 0.125f, 0.25f}, {1.f, -3.f, 1.f, 0.f},  // out of range: clamped
      {0.f, 0.f, 0.f, 0.f}};
  const std::vector<float> samples = {0.8f, -0.4f, 0.2f, 0.6f};
  for (const Case& c : cases) {
    // Every case needs a fresh voice, since hearing four frames uses up the whole clip.
    MixVoice v = start_voice(1, clip_of(samples), mix_with(c.gain, c.pan));
    const Heard h = hear(v, 4);
    std::vector<float> left, right;
    for (float s : samples) left.push_back(s * c.left), right.push_back(s * c.right);
    const std::string label = "gain " + std::to_string(c.gain) + " pan " + std::to_string(c.pan);
    expect_samples(h.left, left, label);
    expect_samples(h.right, right, label);
  }
}

TEST(DesktopMixer, StereoClipsKeepTheirSidesAndVoicesAddUp) {
  // The stereo clip holds the frames (0.1, 0.5) and (0.2, 0.6). The mono voice adds 0.3 * 0.5 =
  // 0.15 to both sides, so the first output sample is 0.25 + 0.1 + 0.15 = 0.5.
  MixVoice voices[] = {start_voice(1, clip_of({0.1f, 0.5f, 0.2f, 0.6f}, kOutRate, 2), mix_with()),
                       start_voice(2, clip_of({0.3f, 0.3f}), mix_with(0.5f))};
  std::vector<float> out(4, 0.25f);  // mixed on top of what is there
  mix_voices(voices, out, kOutRate);
  expect_samples(
      out, {0.25f + 0.1f + 0.15f, 0.25f + 0.5f + 0.15f, 0.25f + 0.2f + 0.15f, 0.25f + 0.6f + 0.15f},
      "stereo plus mono");
}

// For each output frame the cursor moves by rate * clip rate / output rate. Rate 2 therefore reads
// frames 0, 2, 4 and 6 and then runs out, and a clip recorded at twice the output rate gives the
// same result at rate 1. Rate 0.5 lands halfway between frames: 0.0625 is the middle of 0 and
// 0.125.
TEST(DesktopMixer, RateResamplesByLinearInterpolation) {
  struct Case {
    const char* label;
    float rate;
    int clip_rate;
    std::vector<float> want;  // first six frames of ramp(8) = 0, .125, .25 ...
    bool ended;               // after those six frames
  };
  const Case cases[] = {
      {"rate 2 plays twice as fast", 2.f, kOutRate, {0.f, 0.25f, 0.5f, 0.75f, 0.f, 0.f}, true},
      {"rate 1", 1.f, kOutRate, {0.f, 0.125f, 0.25f, 0.375f, 0.5f, 0.625f}, false},
      {"rate 0.5 interpolates",
       0.5f,
       kOutRate,
       {0.f, 0.0625f, 0.125f, 0.1875f, 0.25f, 0.3125f},
       false},
      {"a clip at twice the output rate",
       1.f,
       2 * kOutRate,
       {0.f, 0.25f, 0.5f, 0.75f, 0.f, 0.f},
       true},
      // The time scale at 0 freezes the game: a held sample would only click.
      {"rate 0 is silent", 0.f, kOutRate, {0.f, 0.f, 0.f, 0.f, 0.f, 0.f}, false},
  };
  for (const Case& c : cases) {
    MixVoice v = start_voice(1, clip_of(ramp(8), c.clip_rate), mix_with(1.f, 0.f, c.rate));
    expect_samples(hear(v, 6).left, c.want, c.label);
    // Rate 1 has used only six of the eight frames, and rate 0 does not move at all, so neither
    // has ended.
    EXPECT_EQ(v.ended, c.ended) << c.label;
  }
}

// At 1000 frames a second 0.008 s is frame 8, one past the last. The first sample heard is frame
// 7, 7 / 8 = 0.875, and the voice ends once frame 0 has been played.
TEST(DesktopMixer, BackwardsPlayStartsAtTheEnd) {
  VoiceMix m = mix_with(1.f, 0.f, -1.f);
  m.position = 0.008;  // the clip's length, where the service starts a negative pitch
  MixVoice v = start_voice(1, clip_of(ramp(8)), m);
  expect_samples(hear(v, 10).left,
                 {0.875f, 0.75f, 0.625f, 0.5f, 0.375f, 0.25f, 0.125f, 0.f, 0.f, 0.f}, "backwards");
  EXPECT_TRUE(v.ended);
}

TEST(DesktopMixer, LoopsWrapAndOneShotsEnd) {
  MixVoice loop = start_voice(1, clip_of({0.f, 0.25f, 0.5f, 0.75f}), mix_with(1.f, 0.f, 1.f, true));
  expect_samples(hear(loop, 10).left,
                 {0.f, 0.25f, 0.5f, 0.75f, 0.f, 0.25f, 0.5f, 0.75f, 0.f, 0.25f}, "loop");
  EXPECT_FALSE(loop.ended);
  // Ten frames through a loop of four leave the cursor at 10 - 8 = 2: it is wrapped back into the
  // clip and does not grow without bound.
  EXPECT_NEAR(loop.cursor, 2.0, 1e-9);

  // Between the last frame and the first, a loop blends into its start.
  MixVoice slow =
      start_voice(2, clip_of({0.f, 0.25f, 0.5f, 0.75f}), mix_with(1.f, 0.f, 0.5f, true));
  // From frame 3 at half speed the next reading is at 3.5, between the last sample 0.75 and the
  // first sample 0, which gives 0.375. The one after that is the start again.
  slow.cursor = 3.0;
  expect_samples(hear(slow, 3).left, {0.75f, 0.375f, 0.f}, "loop seam");

  // The samples are all 0.5, so the zeros after the fourth frame can only come from the end of the
  // clip.
  MixVoice once = start_voice(3, clip_of({0.5f, 0.5f, 0.5f, 0.5f}), mix_with());
  expect_samples(hear(once, 6).left, {0.5f, 0.5f, 0.5f, 0.5f, 0.f, 0.f}, "one-shot");
  EXPECT_TRUE(once.ended);
  // An ended voice adds nothing when it is mixed again.
  expect_samples(hear(once, 2).left, {0.f, 0.f}, "after its end");
}

TEST(DesktopMixer, PausedVoicesAreSilentAndHoldTheirPlace) {
  MixVoice v = start_voice(1, clip_of(ramp(8)), mix_with());
  // Plays two frames so that the cursor stands at 2 before the pause.
  hear(v, 2);
  VoiceMix paused = mix_with();
  paused.paused = true;
  // The same place as the cursor, 0.002 s or frame 2, so the remix has no drift to correct and
  // only the pause is tested.
  paused.position = 0.002;
  remix_voice(v, paused);
  expect_samples(hear(v, 4).left, {0.f, 0.f, 0.f, 0.f}, "paused");
  EXPECT_NEAR(v.cursor, 2.0, 1e-9);
  paused.paused = false;
  remix_voice(v, paused);
  // Goes on with frames 2 and 3, which shows that the four silent frames were not counted as
  // played.
  expect_samples(hear(v, 2).left, {0.25f, 0.375f}, "unpaused");
}

// Small differences between the game's clock and the mixer are left alone, because each jump
// breaks the sound. Drift in a loop is measured the short way round: 0.99 and 0.01 in a clip of 1
// s are 0.02 apart across the seam, but 0.98 apart without a loop.
TEST(DesktopMixer, ResyncsOnlyWhenDriftPassesTheLimit) {
  struct Case {
    const char* label;
    double cursor_seconds;  // where the mixer is
    double game_position;   // where the game says the voice is
    bool loop;
    bool jumps;
  };
  const Case cases[] = {
      {"on time", 0.5, 0.5, false, false},
      {"within the limit", 0.5, 0.5 + kResyncSeconds * 0.8, false, false},
      {"mixer behind", 0.5, 0.5 + kResyncSeconds * 1.5, false, true},
      {"mixer ahead", 0.7, 0.5, false, true},
      {"across a loop's seam", 0.99, 0.01, true, false},
      {"the same seam without a loop", 0.99, 0.01, false, true},
  };
  const auto clip = clip_of(std::vector<float>(1000, 0.1f));  // 1 s
  for (const Case& c : cases) {
    MixVoice v = start_voice(1, clip, mix_with(1.f, 0.f, 1.f, c.loop));
    // Sets the cursor by hand, in frames, to place the mixer without having to play that far.
    v.cursor = c.cursor_seconds * kOutRate;
    VoiceMix m = mix_with(1.f, 0.f, 1.f, c.loop);
    m.position = c.game_position;
    // The return value tells whether the voice jumped. The next check covers both outcomes: after
    // a jump the cursor is at the game's position, otherwise it has not moved.
    EXPECT_EQ(remix_voice(v, m), c.jumps) << c.label;
    EXPECT_NEAR(v.cursor / kOutRate, c.jumps ? c.game_position : c.cursor_seconds, 1e-9) << c.label;
  }
  // An ended voice the game takes back to its middle plays again.
  MixVoice v = start_voice(1, clip, mix_with());
  // Frame 1000 is the end of the clip, where a finished one-shot stands.
  v.cursor = 1000.0;
  v.ended = true;
  VoiceMix m = mix_with();
  m.position = 0.5;
  EXPECT_TRUE(remix_voice(v, m));
  EXPECT_FALSE(v.ended);
  // Clearing the flag is not enough; the voice must also be heard again, here from frame 500.
  EXPECT_NEAR(hear(v, 1).left[0], 0.1f, 1e-6f);
}

// Sets an environment variable for one scope.
class ScopedEnv {
 public:
  // Keeps the name as a pointer, so it must outlive the object, as a string literal does. The old
  // value is copied before setenv, which may make the pointer from getenv invalid.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (old_.empty())
      unsetenv(name_);
    else
      setenv(name_, old_.c_str(), 1);
  }

 private:
  const char* name_;
  std::string old_;
};

// Waits for the device thread, which runs at the speed of sound, not of the test.
template <class F>
bool eventually(F done) {
  // Waits at most 500 * 10 ms = 5 s. The condition is asked once more after the loop, so it has to
  // stay true once it has become true.
  for (int i = 0; i < 500 && !done(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return done();
}

TEST(DesktopAudioBackend, OpensSdlsDummyDeviceAndMixesVoices) {
  // Has to come before the backend, which picks its driver when it is built. Being declared first,
  // it is also destroyed last.
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  Log log;
  SdlAudioBackend backend(&log);
  ASSERT_TRUE(backend.ok()) << backend.error();
  EXPECT_EQ(backend.sample_rate(), SdlAudioBackend::kSampleRate);
  EXPECT_TRUE(log.lines().empty());

  // One second of steady sound, looped below, so the voice cannot run out however long the waiting
  // takes.
  const auto clip = clip_of(std::vector<float>(48000, 0.2f), 48000);
  backend.play(7, clip, mix_with(1.f, 0.f, 1.f, true));
  EXPECT_EQ(backend.voice_count(), 0u);  // handed over once a frame
  backend.update(1.f / 60);
  EXPECT_EQ(backend.voice_count(), 1u);
  // Proves that the device thread is really pulling sound: it has mixed frames and the voice has
  // moved from its start.
  EXPECT_TRUE(
      eventually([&] { return backend.frames_mixed() > 0 && backend.played_position(7) > 0.0; }));

  // The game puts the voice half a second from where the device is: it jumps there, and
  // stays while paused.
  VoiceMix m = mix_with(1.f, 0.f, 1.f, true);
  // Pausing in the same update as the jump keeps the device thread from moving the voice on before
  // its position is read.
  m.paused = true;
  // Wraps at the clip's length of 1 s: from 0.7 the target is 1.2, which becomes 0.2. Half a
  // second is the largest distance a loop of this length allows.
  m.position = std::fmod(backend.played_position(7) + 0.5, 1.0);
  backend.mix(7, m);
  backend.update(1.f / 60);
  EXPECT_NEAR(backend.played_position(7), m.position, 1e-9);
  // No voice has the id 8, and -1 says so, as it cannot be a real position.
  EXPECT_EQ(backend.played_position(8), -1.0);

  backend.stop(7);
  backend.update(1.f / 60);
  EXPECT_EQ(backend.voice_count(), 0u);
}

// A missing device must not stop the game: building the backend gives one warning, and the calls
// that follow still work.
TEST(DesktopAudioBackend, WithoutADeviceItStaysSilentAndSaysWhy) {
  ScopedEnv driver("SDL_AUDIODRIVER", "no_such_driver");
  Log log;
  SdlAudioBackend backend(&log);
  EXPECT_FALSE(backend.ok());
  EXPECT_FALSE(backend.error().empty());
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].level, LogLevel::Warning);
  EXPECT_NE(log.lines()[0].text.find("Sound is off"), std::string::npos);

  backend.play(1, clip_of({0.5f}), mix_with());
  backend.update(1.f / 60);
  // Voices are still taken in and removed without a device, so callers need no separate path for
  // silence.
  EXPECT_EQ(backend.voice_count(), 1u);
  backend.mix(1, mix_with(0.5f));
  backend.stop(1);
  backend.update(1.f / 60);
  EXPECT_EQ(backend.voice_count(), 0u);
  // With no device asking for sound nothing is mixed, although a voice was held for a while.
  EXPECT_EQ(backend.frames_mixed(), 0u);
}

class DesktopClips : public ::testing::Test {
 protected:
  std::filesystem::path clips_dir() const { return default_content_dir() / "clips"; }
};

TEST_F(DesktopClips, EveryCommittedClipLoadsThroughTheClipLoader) {
  Log log;
  // Loads through the same class the game uses, with the log attached so that complaints from the
  // loader can be checked at the end.
  AudioClips clips(default_content_dir(), &log);
  size_t count = 0;
  for (const auto& e : std::filesystem::directory_iterator(clips_dir())) {
    if (e.path().extension() != ".wav") continue;
    ++count;
    const std::string name = e.path().stem().string();
    auto clip = clips.get(ClipRef{name});
    ASSERT_TRUE(clip) << name;
    EXPECT_EQ(clip->format, SampleFormat::Pcm16) << name;
    EXPECT_EQ(clip->channels, 1) << name;
    EXPECT_EQ(clip->sample_rate, 22050) << name;
    EXPECT_GT(clip->length(), 0.01) << name;
    EXPECT_LT(clip->length(), 6.0) << name;
    // Not silence: every clip was made to be heard.
    float peak = 0.f;
    for (size_t i = 0; i < clip->frames; ++i) peak = std::max(peak, std::abs(clip->sample(i, 0)));
    EXPECT_GT(peak, 0.5f) << name;
  }
  // Without this an empty directory would pass, because the loop would have nothing to check.
  EXPECT_GT(count, 0u);
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(DesktopClips, TheClipsTheGameNamesAreThere) {
  // The sound messages, voice lines and battle sounds that scenes bind clips for.
  const char* names[] = {"click",
                         "last_click",
                         "first_level",
                         "back_btn",
                         "buy_btn",
                         "upgrade_btn",
                         "weapon_equip_btn",
                         "medic_sound",
                         "request_air_strike",
                         "open_fire",
                         "mission_accomplish",
                         "under_heavy_fire",
                         "player_killed_1",
                         "play_sound",
                         "lock",
                         "mans_left_1",
                         "dont_waste_bullet_1",
                         "golden_bullet_1",
                         "head_shot",
                         "kill_them_all_1",
                         "looser",
                         "mission_accom_1",
                         "random_military_sound",
                         "request_air_support",
                         "shoot_for_head",
                         "try_again",
                         "try_some_time",
                         "you_are_notgood",
                         "you_not_forjob",
                         "you_are_spotted_1",
                         "generic_mission_fail_1",
                         "spotted_sound",
                         "wave_sounds_1",
                         "fire_sound",
                         "barrel_blast",
                         "fail_music",
                         "success_music",
                         "enemy_die_1",
                         "heli_destroy_sound",
                         "rifle_fire",
                         "reload",
                         "footstep_1",
                         "explosion",
                         "pain_1",
                         "player_death",
                         "timer_tick"};
  // Collects all missing names before judging. The set is sorted, so the message shows the first
  // in alphabetical order.
  std::set<std::string> missing;
  for (const char* n : names)
    if (!std::filesystem::is_regular_file(clips_dir() / (std::string(n) + ".wav")))
      missing.insert(n);
  // The message is built only when the check fails, so begin() is not dereferenced on an empty
  // set.
  EXPECT_TRUE(missing.empty()) << "missing: " << *missing.begin();
}

// The service drives the real backend the same way it drives the headless one.
TEST_F(DesktopClips, TheAudioServicePlaysAClipThroughTheDevice) {
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  // Component types are registered before the world creates objects that use them.
  register_test_components();
  register_audio_components(registry());
  World world;
  auto owned = std::make_unique<SdlAudioBackend>(&world.log());
  // Taken before the pointer is moved into the service, which owns the backend from then on. The
  // reference stays good because world outlives its use here.
  SdlAudioBackend& backend = *owned;
  ASSERT_TRUE(backend.ok()) << backend.error();
  Audio& audio = world.add_service<Audio>(world, default_content_dir(), std::move(owned));
  auto* s = world.create_object("Speaker").add_component<AudioSource>();
  s->play_one_shot(ClipRef{"click"});
  // One step is enough for the service to start the sound and hand it to the backend.
  world.step(1.f / 60);
  EXPECT_EQ(backend.voice_count(), 1u);
  // The clip's length in frames of 1/60 s; the cast drops a fraction, and the two extra frames
  // cover it and the hand-over. A clip of 0.11 s gives 6 + 2 = 8.
  const int frames = static_cast<int>(audio.clips().length(ClipRef{"click"}) * 60) + 2;
  for (int i = 0; i < frames; ++i) world.step(1.f / 60);
  // The steps do not wait for real time, so the voice has to end by the game's clock. Both counts
  // must reach zero, or one side would keep a voice the other has dropped.
  EXPECT_EQ(backend.voice_count(), 0u);
  EXPECT_EQ(audio.voice_count(), 0u);
}

}  // namespace
}  // namespace zx::test
