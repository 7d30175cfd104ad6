// The sounds a player hears: the menu's button sounds through the main camera, and the
// battle's voice lines with their queue, mute, special-shot and men-left rules, all through the
// real scenes and the headless audio backend's record.

#include <gtest/gtest.h>

#include <iomanip>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/driver.h"
#include "app/engine.h"
#include "app/game_commands.h"
#include "audio/interactive_sound_player.h"
#include "enemies/LocationDamage.h"
#include "platform/audio/audio.h"
#include "platform/audio/audio_source.h"
#include "platform/core/random.h"
#include "tests/battle_flow_fixture.h"
#include "tests/menu_test_support.h"

namespace battle_flow {
namespace {

// Sounds started on objects whose path ends with `source`, from record `from` on.
std::vector<zx::PlayRecord> plays_on(zx::World& w, const std::string& source, size_t from = 0) {
  // Matching the tail of the path finds an object wherever it sits in the hierarchy. The size
  // check comes first because the subtraction is unsigned and would wrap for a path shorter than
  // `source`. A `from` equal to the record's length gives an empty result.
  std::vector<zx::PlayRecord> out;
  const auto& all = w.service<zx::Audio>()->plays();
  for (size_t i = from; i < all.size(); ++i) {
    const std::string& p = all[i].source;
    if (p.size() >= source.size() &&
        p.compare(p.size() - source.size(), source.size(), source) == 0)
      out.push_back(all[i]);
  }
  return out;
}

// Keeps the order of the plays, so one comparison checks which clips sounded, how many and in what
// sequence.
std::vector<std::string> clips_of(const std::vector<zx::PlayRecord>& plays) {
  std::vector<std::string> out;
  for (const auto& p : plays) out.push_back(p.clip);
  return out;
}

// ---- The menu's button sounds ----------------------------------------------------------------

class ButtonSounds : public BattleFlow {
 protected:
  // Writes the settings through the prepare hook, so they are in the profile store for the scene
  // being opened. The "Sound" key holds the mute flag: "yes" means muted.
  void open_menu(bool muted = false, float volume = 0.5f) {
    zx::test::open_menu_scene(engine_, dir_ / "menu.db", {.prepare = [&](zx::ProfileStore& p) {
                                p.set_string("Sound", muted ? "yes" : "no");
                                p.set_float("sound_value", volume);
                              }});
  }
};

TEST_F(ButtonSounds, ClickIsSilentOnlyWhenMutedAtVolumeZero) {
  struct Case {
    bool muted;
    float volume;
    bool heard;
  };
  // The full truth table: muting alone still clicks at volume 0.5, and zero volume alone still
  // clicks. The two together give silence.
  const Case cases[] = {
      {false, 0.f, true}, {false, 0.5f, true}, {true, 0.5f, true}, {true, 0.f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.muted) + " " + std::to_string(c.volume));
    open_menu(c.muted, c.volume);
    // Taken after the menu is open, so that whatever was recorded up to then, earlier cases
    // included, stays out of the count.
    const size_t before = world().service<zx::Audio>()->plays().size();
    tap("Canvas/MainPage/Settings");
    const auto heard = plays_on(world(), "Main Camera", before);
    if (c.heard) {
      // Fatal on a mismatch, which also protects the `heard[0]` read below from an empty vector.
      ASSERT_EQ(clips_of(heard), std::vector<std::string>{"click"});
      EXPECT_TRUE(heard[0].one_shot);
    } else {
      EXPECT_TRUE(heard.empty());
    }
  }
}

TEST_F(ButtonSounds, EachMessagePlaysItsClipAtItsScale) {
  open_menu();
  // Held at full, so the expected numbers below depend on just the source volume and the scale of
  // the clip.
  battle_session().sound_volume = 1.f;
  zx::Object* cam = world().find("Main Camera");
  ASSERT_NE(cam, nullptr);
  // A quiet source shows the scale: the record is the source volume times it, at most 1.
  cam->get_component<zx::AudioSource>()->volume = 0.5f;
  struct Case {
    const char* message;
    const char* clip;
    float volume;
  };
  // Dividing by the source's 0.5 gives the scale: 0.5 means a scale of 1, 0.4 means 0.8 and 0.15
  // means 0.3.
  const Case cases[] = {
      {"Click", "click", 0.5f},
      {"play_click_sound", "click", 0.5f},
      {"LastClick", "last_click", 0.5f},
      {"FirstLevelSound", "first_level", 0.5f},
      {"LockButton", "lock", 0.5f},
      {"play_back_sound", "back_btn", 0.4f},
      {"play_buy_sound", "buy_btn", 0.4f},
      {"play_upgrade_sound", "upgrade_btn", 0.4f},
      {"play_equip_sound", "weapon_equip_btn", 0.4f},
      {"play_medic_sound", "medic_sound", 0.15f},
      {"play_btn_pressed", "play_sound", 0.15f},
      {"play_request_air_strike", "request_air_strike", 0.5f},
      {"play_open_fire_sound", "open_fire", 0.5f},
      {"play_mission_accomplish_sound", "mission_accomplish", 0.5f},
      {"play_under_heavy_fire", "under_heavy_fire", 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const size_t before = world().service<zx::Audio>()->plays().size();
    cam->send_message(c.message);
    const auto heard = plays_on(world(), "Main Camera", before);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].clip, c.clip);
    EXPECT_FLOAT_EQ(heard[0].volume, c.volume);
  }
  const size_t before = world().service<zx::Audio>()->plays().size();
  // This message carries its clip as an argument, unlike those in the table. The killed sound is
  // one of several numbered or named variants, so just its prefix is checked.
  cam->send_message("PlayAnyClip", zx::ClipRef{"level_start_2"});
  cam->send_message("play_player_killed_sound");
  const auto heard = plays_on(world(), "Main Camera", before);
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[0].clip, "level_start_2");
  EXPECT_FLOAT_EQ(heard[0].volume, 0.5f);
  EXPECT_EQ(heard[1].clip.rfind("player_killed_", 0), 0u) << heard[1].clip;
}

// ---- The battle's voice lines ----------------------------------------------------------------

class VoiceLines : public BattleFlow {
 protected:
  // The base set-up must run before the battle can be launched and started. A failed ASSERT here
  // makes gtest skip the test body, so the tests may use `voice` without checking it. Mute is
  // cleared last, so that each test starts audible.
  void SetUp() override {
    BattleFlow::SetUp();
    launch();
    press_start();
    step();
    zx::Object* o = world().find_with_tag("interactive_sound");
    ASSERT_NE(o, nullptr);
    voice = o->get_component<interactive_sound_player>();
    ASSERT_NE(voice, nullptr);
    ASSERT_TRUE(voice->audio_player);
    battle_session().isSoundMute = false;
  }
  // The current length of the record, used as the start index for `heard`. Take it just before the
  // action under test; a mark taken later misses sounds that play at once.
  size_t mark() { return world().service<zx::Audio>()->plays().size(); }
  std::vector<zx::PlayRecord> heard(size_t from) {
    return plays_on(world(), "Interactive Sound", from);
  }
  // Goes by message name, as the game's own events do, and passes no argument. "play_mans_left"
  // needs a number, so tests send that one directly.
  void say(const char* op) { voice->object().send_message(op); }

  // Not owned: it points into the battle scene loaded by `SetUp` and must not be used after
  // another launch.
  interactive_sound_player* voice = nullptr;
};

// Covers the one-place queue. The first line plays, the second takes the waiting place, and the
// third finds that place taken and sounds immediately. The waiting line then comes out after the
// first line's full length, measured from its own request.
TEST_F(VoiceLines, AQueuedLineWaitsTheCurrentLinesLengthInGameTime) {
  const size_t from = mark();
  const double open_fire = world().service<zx::Audio>()->clips().length(zx::ClipRef{"open_fire"});
  // The line has to be still playing 0.1 s in, or the next request would find silence and nothing
  // would be queued.
  ASSERT_GT(open_fire, 0.5);
  say("play_open_fire");
  step(6);                     // 0.1 s into the line
  say("play_try_again");       // waits behind it
  say("play_shoot_for_head");  // one already waits: plays over it at once
  EXPECT_EQ(clips_of(heard(from)), (std::vector<std::string>{"open_fire", "shoot_for_head"}));
  EXPECT_TRUE(voice->is_queued);

  // The wait stretches while the game stands still.
  world().time().set_time_scale(0.f);
  // At 60 frames a second this is two seconds of stepping that must not count towards the wait.
  step(120);
  EXPECT_EQ(heard(from).size(), 2u);
  world().time().set_time_scale(1.f);

  // The wait is the length of the line that was current at the request, counted from it.
  const int frames = static_cast<int>(open_fire * 60.0);
  // Brackets the due moment. For a line of 1.2 s, `frames` is 72: after 70 nothing new may be
  // heard, and after 74 the waiting line must have played.
  step(frames - 2);
  EXPECT_EQ(heard(from).size(), 2u);
  step(4);
  const auto all = heard(from);
  ASSERT_EQ(clips_of(all), (std::vector<std::string>{"open_fire", "shoot_for_head", "try_again"}));
  // "shoot_for_head" sounded in the same frame in which "try_again" was requested, so its time
  // stands for the start of the wait. The frozen frames add nothing to the difference; two frames
  // of slack cover rounding.
  EXPECT_NEAR(all[2].time - all[1].time, open_fire, 2.0 / 60.0);
  EXPECT_FALSE(voice->is_queued);
  EXPECT_EQ(voice->current_clip.name, "try_again");
  for (const auto& p : all) EXPECT_FLOAT_EQ(p.volume, 1.f);
}

TEST_F(VoiceLines, MutedSoundSilencesEveryLineWhateverTheVolume) {
  battle_session().isSoundMute = true;
  battle_session().sound_volume = 1.f;
  const char* ops[] = {"play_mission_accomplished",
                       "play_generic_mission_fail",
                       "play_enemy_die_sound",
                       "play_fail",
                       "play_success",
                       "play_looser",
                       "play_open_fire",
                       "play_random_military_sound",
                       "play_request_air_support",
                       "play_under_heavyfire",
                       "play_spotted_sound",
                       "play_wave_sound",
                       "play_youare_notforjob",
                       "play_you_spotted",
                       "play_youare_notgood",
                       "play_dont_waste_bulet",
                       "play_golden_shot",
                       "play_head_shot",
                       "play_kill_em_all",
                       "play_kill_them_all",
                       "play_shoot_for_head",
                       "play_try_again",
                       "try_some_othertime",
                       "barrel_shot_sound",
                       "play_fire_sound",
                       "heli_destroy_sound_func"};
  const size_t from = mark();
  for (const char* op : ops) say(op);
  voice->object().send_message("play_mans_left", 2);
  // Two seconds for a line to surface late, in case a muted request had been queued instead of
  // dropped.
  step(120);
  EXPECT_TRUE(clips_of(heard(from)).empty());

  // The same lines heard with the sound on.
  battle_session().isSoundMute = false;
  // The control: it shows that the silence above came from the mute and not from misspelt
  // messages. Sent back to back, the 26 requests need not all sound: one can be left waiting, the
  // golden shot is dropped over another line, and gunfire plays one time in three. Hence a floor
  // of 20.
  for (const char* op : ops) say(op);
  EXPECT_GE(heard(from).size(), 20u);
}

TEST_F(VoiceLines, VolumesOfTheLinesAndTheSpecialShotWaitsForSilence) {
  // A quiet source shows each line's scale in the record.
  voice->audio_player->volume = 0.1f;
  struct Case {
    const char* op;
    const char* clip_prefix;
    float volume;
  };
  // With the source at 0.1 the scales come out as 5, 2, 3 and 1. At a source volume of 1 they
  // would all be capped to 1 and look alike.
  const Case cases[] = {
      {"play_mission_accomplished", "mission_accom_", 0.5f},
      {"play_generic_mission_fail", "generic_mission_fail_", 0.2f},
      {"play_enemy_die_sound", "enemy_die_", 0.5f},
      {"play_wave_sound", "wave_sounds_", 0.2f},
      {"heli_destroy_sound_func", "heli_destroy_sound", 0.3f},
      {"play_head_shot", "head_shot", 0.1f},
      {"play_kill_them_all", "kill_them_all_", 0.2f},
      {"play_youare_notgood", "you_are_notgood", 0.1f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op);
    // Returns the player to silence with no current line; otherwise the previous case's clip would
    // make this request wait.
    voice->audio_player->stop();
    voice->current_clip = {};
    const size_t from = mark();
    say(c.op);
    const auto h = heard(from);
    ASSERT_EQ(h.size(), 1u);
    EXPECT_EQ(h[0].clip.rfind(c.clip_prefix, 0), 0u) << h[0].clip;
    EXPECT_FLOAT_EQ(h[0].volume, c.volume);
  }

  // The special-shot praise is dropped over any line, and heard in silence.
  voice->audio_player->stop();
  size_t from = mark();
  say("play_head_shot");
  // Requested in the same frame as the head-shot line, so that line is certainly still playing.
  // The praise must be absent from the record.
  say("play_golden_shot");
  EXPECT_EQ(clips_of(heard(from)), std::vector<std::string>{"head_shot"});
  // A second and a half for the head-shot line to run out; the assertion after it confirms the
  // silence that the next part depends on.
  step(90);
  ASSERT_FALSE(voice->audio_player->is_playing());
  from = mark();
  say("play_golden_shot");
  const auto h = heard(from);
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(h[0].clip.rfind("golden_bullet_", 0), 0u);
}

TEST_F(VoiceLines, MenLeftPlaysOnlyAFilledSlotInRangeAndLogsTheRest) {
  struct Case {
    int no;
    const char* clip;  // nullptr: logged, silent
  };
  // Slot 0 of the scene's list is empty: there is no "no men left" line.
  const Case cases[] = {{2, "mans_left_2"}, {5, "mans_left_5"}, {0, nullptr},
                        {-1, nullptr},      {6, nullptr},       {1000, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.no);
    // Without this, a message logged by an earlier case would count for the present one.
    world().log().clear();
    const size_t from = mark();
    voice->object().send_message("play_mans_left", c.no);
    const auto h = heard(from);
    bool logged = false;
    for (const auto& line : world().log().lines())
      logged = logged || line.text == "check mans left array! there is a problem";
    if (c.clip) {
      EXPECT_EQ(clips_of(h), std::vector<std::string>{c.clip});
      EXPECT_FALSE(logged);
    } else {
      EXPECT_TRUE(h.empty());
      EXPECT_TRUE(logged);
    }
  }
}

TEST_F(VoiceLines, GunfireDrawsItsVolumeThenOneChanceInThree) {
  // A copy, so drawing from it predicts the sequence without advancing the world's generator. The
  // prediction holds while both make the same draws in the same order.
  zx::Random expected = world().cosmetic_random();
  std::vector<float> volumes;
  for (int i = 0; i < 300; ++i) {
    // The volume is drawn before the chance, and even for a shot that stays silent, so each
    // message uses two draws. Swapping them or skipping one would put every later prediction out
    // of step.
    const float v = expected.range(0.01f, 0.5f);
    if (expected.range(0, 3) == 0) volumes.push_back(v);
  }
  const size_t from = mark();
  // No frames are stepped in between, so nothing else in the battle gets to draw from the shared
  // generator. Gunfire does not queue either: all the chosen shots sound in this one frame.
  for (int i = 0; i < 300; ++i) say("play_fire_sound");
  const auto h = heard(from);
  ASSERT_EQ(h.size(), volumes.size());
  // One in three of 300 is about 100. The band of 30 either side guards against a broken chance
  // that the prediction would share.
  EXPECT_GT(h.size(), 70u);
  EXPECT_LT(h.size(), 130u);
  for (size_t i = 0; i < h.size(); ++i) {
    EXPECT_EQ(h[i].clip, "fire_sound");
    EXPECT_FLOAT_EQ(h[i].volume, volumes[i]);
    EXPECT_GE(h[i].volume, 0.01f);
    EXPECT_LE(h[i].volume, 0.5f);
  }
}

// ---- Lines the battle's own events ask for --------------------------------------------------

bool starts_with(const std::string& s, const char* prefix) {
  // Searching backwards from position 0 can match just at the very start, so this is a prefix test
  // that does not scan the rest of the string.
  return s.rfind(prefix, 0) == 0;
}
int count_prefixed(const std::vector<zx::PlayRecord>& plays, const char* prefix) {
  int n = 0;
  for (const auto& p : plays) n += starts_with(p.clip, prefix) ? 1 : 0;
  return n;
}

// A soldier seeing the player calls it out once; a head-shot kill is praised; the second wave
// is announced; winning it ends with the mission-accomplished line.
TEST_F(VoiceLines, SpottingAHeadShotANewWaveAndTheWinAreCalledOut) {
  std::vector<zx::Object*> enemies = living_enemies();
  ASSERT_FALSE(enemies.empty());
  // One soldier a few metres in front of the player, facing him, alert: he sees the player.
  zx::Object& soldier = *enemies[0];
  const glm::vec3 at = player().transform().position() + player().transform().forward() * 6.f;
  soldier.transform().set_position(at);
  soldier.transform().look_at(player().transform().position());
  size_t from = mark();
  // Stops at the first call-out, or gives up after four seconds of game time. The check below then
  // expects exactly one.
  for (int i = 0; i < 240 && count_prefixed(heard(from), "you_are_spotted_") == 0; ++i) step();
  EXPECT_EQ(count_prefixed(heard(from), "you_are_spotted_"), 1) << "no soldier called it out";
  step(240);
  // After four more seconds the other soldiers may have spotted the player too, so the bound is
  // one call-out per enemy, not one in total.
  EXPECT_LE(count_prefixed(heard(from), "you_are_spotted_"), static_cast<int>(enemies.size()));

  // A killing shot through the head.
  from = mark();
  LocationDamage* head = nullptr;
  for (LocationDamage* part : soldier.get_components_in_children<LocationDamage>(true))
    if (part->headShot) head = part;
  ASSERT_NE(head, nullptr);
  // Far more damage than a soldier is meant to survive, applied to the head part. The praise is
  // expected at once, before another frame is stepped.
  head->ApplyDamage(10000.f, {0, 0, 1}, player().transform().position(), player().object().ref(),
                    true, false);
  EXPECT_EQ(count_prefixed(heard(from), "head_shot"), 1);

  // The rest of the first wave: the second comes, announced.
  from = mark();
  kill_all();
  step(30);
  EXPECT_EQ(count_prefixed(heard(from), "wave_sounds_"), 1);
  ASSERT_FALSE(living_enemies().empty()) << "no second wave";
  // Any waves between come announced too.
  const int wave_count = static_cast<int>(waves().MyLevels[1].NumOfWaves.size());
  // Leaves the loop when the last wave has spawned but is still alive, so the kill after it covers
  // the final wave alone. The mark is renewed each round, so every wave must bring its own single
  // announcement.
  while (waves().WaveSpawned < wave_count) {
    from = mark();
    kill_all();
    step(30);
    EXPECT_EQ(count_prefixed(heard(from), "wave_sounds_"), 1) << "wave " << waves().WaveSpawned;
  }

  // The last wave down: the robot's victory ends the battle, with its line.
  from = mark();
  kill_all();
  // The end of the battle does not come in the same frame as the last kill, so it gets up to five
  // seconds.
  for (int i = 0; i < 300 && !hud().is_game_ended; ++i) step();
  ASSERT_TRUE(hud().is_game_ended);
  EXPECT_EQ(count_prefixed(heard(from), "wave_sounds_"), 0) << "no wave after the last";
  EXPECT_EQ(count_prefixed(heard(from), "mission_accom_"), 1);
  EXPECT_EQ(count_prefixed(heard(from), "generic_mission_fail_"), 0);
}

// A lost battle ends with the mission-failed line, once: the campaign player's last life, and
// the team deathmatch side's last allowed death.
TEST_F(BattleFlow, ALostBattleEndsWithTheMissionFailedLineOnce) {
  for (const int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    launch({.mode_num = mode});
    press_start();
    step(10);
    battle_session().isSoundMute = false;
    if (mode == 1) {
      // One death short of the limit, so the single `Die` below reaches it: with a limit of 20 the
      // count starts at 19.
      battle_session().player_killed = battle_session().EnemiesTdm - 1;
      living_enemies().at(0)->get_component<AI>()->AmAttacking = true;  // the replay's subject
    }
    const size_t from = world().service<zx::Audio>()->plays().size();
    player().Die();
    for (int i = 0; i < 600 && !hud().is_game_ended; ++i) step();
    ASSERT_TRUE(hud().is_game_ended);
    // Half a second past the end, to catch a failure line that would be played a second time.
    step(30);
    const auto heard = plays_on(world(), "Interactive Sound", from);
    EXPECT_EQ(count_prefixed(heard, "generic_mission_fail_"), 1);
    EXPECT_EQ(count_prefixed(heard, "mission_accom_"), 0);
  }
}

// A battle ended through the controller's scene-bound end, told by the script driver's record
// of the sounds.
TEST_F(BattleFlow, DumpAudioListsTheBattlesLinesInOrder) {
  launch();
  battle_session().sound_volume = 0.5f;
  press_start();
  step(10);
  kill(*living_enemies().at(0));
  step(10);
  manager().object().send_message("game_won_called");
  step_seconds(1.f);
  ASSERT_TRUE(hud().is_game_ended);

  // The driver works on the engine that has just played the battle, so the dump lists sounds
  // already recorded. Output and errors go to strings, to be parsed and to explain a failed run.
  zx::Driver driver(*engine_);
  zx::add_service_commands(driver);
  std::ostringstream out, err;
  driver.set_output(out);
  driver.set_errors(err);
  std::istringstream script("dump audio\n");
  ASSERT_EQ(driver.run(script, "battle"), 0) << err.str();

  // Lines: time, source, clip, volume, pitch, kind.
  std::vector<std::string> voices;
  std::istringstream lines(out.str());
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream f(line);
    std::string time, source, clip, vol, volume, pit, pitch, kind;
    // `std::quoted` reads a name with spaces, such as "Interactive Sound", as one field; plain
    // extraction would split it and shift the fields after it.
    ASSERT_TRUE(f >> time >> std::quoted(source) >> std::quoted(clip) >> vol >> volume >> pit >>
                pitch >> kind)
        << line;
    EXPECT_EQ(vol, "volume");
    EXPECT_EQ(pit, "pitch");
    EXPECT_TRUE(kind == "one-shot" || kind == "looped" || kind == "clip") << line;
    if (source.ends_with("Main Camera") || source == "Interactive Sound") voices.push_back(clip);
  }
  // With at least three entries, the first, second and last checked below are separate lines. The
  // middle is left open, since the kill may add its own.
  ASSERT_GE(voices.size(), 3u) << out.str();
  EXPECT_EQ(voices[0], "first_level");
  EXPECT_EQ(voices[1].rfind("level_start_", 0), 0u) << voices[1];
  EXPECT_EQ(voices.back().rfind("mission_accom_", 0), 0u) << voices.back();
}

}  // namespace
}  // namespace battle_flow
