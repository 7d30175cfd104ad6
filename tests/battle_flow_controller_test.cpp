// The battle controller of scene "1": what it sets up, and every way a battle ends.

#include "battle_flow_fixture.h"
#include "state/battle_session.h"
#include "state/profile_keys.h"

namespace battle_flow {
namespace {

using BattleFlowController = BattleFlow;

// The target is the record itself, whether or not the offset is allowed. The offset is 20 for each
// full ten kills: 9 gives 0, 10 gives 20, and 47 has four full tens and gives 80. With the
// permission at 0, or with both keys absent, it stays 0.
TEST_F(BattleFlowController, SurvivalRecordSetsTheKillTargetAndTwentySecondsPerTenKills) {
  struct Case {
    int allow;   // -1: key absent
    int record;  // -1: key absent
    int target, offset;
  };
  for (const Case c : {Case{1, 9, 9, 0}, Case{1, 10, 10, 20}, Case{1, 47, 47, 80},
                       Case{0, 47, 47, 0}, Case{-1, -1, 0, 0}}) {
    SCOPED_TRACE(testing::Message() << c.allow << " " << c.record);
    engine_.reset();
    reset_statics();
    zx::EngineOptions o;
    // Each case has its own profile file, so a key meant to be absent cannot turn up from an
    // earlier case.
    o.profile_path = dir_ / ("p" + std::to_string(c.allow) + "_" + std::to_string(c.record));
    engine_ = std::make_unique<zx::Engine>(o);
    // The keys must be written before the component is added, because its results are checked
    // straight after that without running a frame.
    if (c.allow >= 0) profile().set_int(keys::kAllowTimeOffset, c.allow);
    if (c.record >= 0) profile().set_int(keys::kSurvivalHighScore, c.record);
    auto* gm = world().create_object("Controller").add_component<GameManager>();
    EXPECT_EQ(gm->EnemyKillTarget, c.target);
    EXPECT_EQ(gm->EnemyKillTarget_TimeOffset, c.offset);
    EXPECT_EQ(GameManager::instance.get(), gm);
  }
}

TEST_F(BattleFlowController, OpeningTheBattleClearsTheCountersOfTheLastOne) {
  // launch() is avoided here because it resets the session itself, which would hide whether
  // opening the scene does so. The leftovers are written after the reset, so only loading the
  // scene and its first frame can clear them.
  engine_.reset();
  reset_statics();
  battle_session().victory = true;
  battle_session().game_end_bool = true;
  battle_session().soldier_killed = 12;
  battle_session().player_killed = 3;
  battle_session().SoldiersKilledByPlayerTDM = 4;
  battle_session().head_shot_count = 2;
  battle_session().heli_destroyed = 1;
  battle_session().humvee_destroyed = 1;
  battle_session().waves_completed = true;
  zx::EngineOptions o;
  o.profile_path = dir_ / "profile.db";
  engine_ = std::make_unique<zx::Engine>(o);
  ASSERT_TRUE(engine_->scenes().load_now("1"));
  step();
  EXPECT_FALSE(battle_session().victory);
  EXPECT_FALSE(battle_session().game_end_bool);
  EXPECT_EQ(battle_session().soldier_killed, 0);
  EXPECT_EQ(battle_session().player_killed, 0);
  EXPECT_EQ(battle_session().SoldiersKilledByPlayerTDM, 0);
  EXPECT_EQ(battle_session().head_shot_count, 0);
  EXPECT_EQ(battle_session().heli_destroyed, 0);
  EXPECT_EQ(battle_session().humvee_destroyed, 0);
  EXPECT_FALSE(battle_session().waves_completed);
  EXPECT_FALSE(manager().GameEndedStopShooting);
  EXPECT_FALSE(GameManager::battle_ended());
}

// The scene triggers: the first report decides, later ones (even opposite) change nothing.
TEST_F(BattleFlowController, GenericEndKeepsTheFirstOutcomeForTheMessageAndTheVoiceLine) {
  struct Case {
    const char* name;
    std::vector<void (GameManager::*)()> reports;
    bool won;
    // Expected game_end_bool, which is separate from the outcome: player_dead alone leaves it
    // false, while a win reported after a death sets it although the battle stays lost.
    bool session_flag;
  };
  const std::vector<Case> cases = {
      {"won first",
       {&GameManager::game_won_called, &GameManager::game_lost_called,
        &GameManager::game_won_called},
       true,
       true},
      {"dead first", {&GameManager::player_dead, &GameManager::game_won_called}, false, true},
      {"dead only", {&GameManager::player_dead, &GameManager::player_dead}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    launch();
    press_start();
    step();
    // Both recorders must be in place before the reports, since the voice line is asked for during
    // the report itself.
    SoundRecorder& voice = record_voice_lines();
    EndRecorder& ends = *manager().object().add_component<EndRecorder>();
    for (auto report : c.reports) (manager().*report)();
    EXPECT_TRUE(manager().is_game_ended());
    EXPECT_TRUE(manager().is_game_ended_or_not);
    EXPECT_EQ(manager().is_game_status, c.won);
    EXPECT_EQ(battle_session().game_end_bool, c.session_flag);
    EXPECT_TRUE(manager().GameEndedStopShooting);
    // The two counts together allow exactly one voice line, however many reports came in.
    EXPECT_EQ(voice.count("play_mission_accomplished"), c.won ? 1 : 0);
    EXPECT_EQ(voice.count("play_generic_mission_fail"), c.won ? 0 : 1);

    // 21 frames without a message, then 6 more with it: the end is announced between 0.35 and 0.45
    // seconds after the first report. The list must hold a single entry, so later reports add no
    // message.
    step_seconds(0.35f);
    EXPECT_TRUE(ends.ends.empty());
    step_seconds(0.1f);
    EXPECT_EQ(ends.ends, std::vector<bool>{c.won});
    EXPECT_TRUE(hud().is_game_ended);
    EXPECT_EQ(hud().game_status, c.won);
  }
}

TEST_F(BattleFlowController, DelayedVictoryHidesTheEndObjectsAtOnceAndReportsLater) {
  launch();
  press_start();
  step();
  zx::Object& banner = world().create_object("Banner");
  manager().OnEndObjDisable = {banner.ref()};
  // The banner is hidden within this call. The victory waits 0.7 seconds, or 42 frames: nothing
  // after 39 frames, reported by frame 45.
  manager().CallGameWon_AfterTime(0.7f);
  EXPECT_FALSE(banner.active_self());
  step_seconds(0.65f);
  EXPECT_FALSE(hud().is_game_ended);
  step_seconds(0.1f);
  EXPECT_TRUE(hud().is_game_ended);
  EXPECT_TRUE(hud().game_status);
  EXPECT_TRUE(manager().GameEndedStopShooting);
}

// Every end path reaches the HUD, which acts on the first only; each call still marks the
// profile as no longer the first battle.
TEST_F(BattleFlowController, EveryEndReportedTwiceActsOnce) {
  struct Case {
    const char* name;
    std::function<void(GameManager&)> first, second;
    bool won;
  };
  const std::vector<Case> cases = {
      {"won twice", [](GameManager& g) { g.CallGameWon(); },
       [](GameManager& g) { g.CallGameWon(); }, true},
      {"won then lost", [](GameManager& g) { g.CallGameWon(); },
       [](GameManager& g) { g.end_battle(false); }, true},
      {"lost then won", [](GameManager& g) { g.end_battle(false); },
       [](GameManager& g) { g.CallGameWon(); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    launch();
    press_start();
    step();
    battle_session().soldier_killed = 4;
    // The pay-out is measured against this balance, so coins already in the profile do not matter.
    const int before = profile().get_int(keys::kTotalCoins, 0);
    c.first(manager());
    // The fallback of -1 tells a missing key apart from a written 0.
    EXPECT_EQ(profile().get_int(keys::kPlayingFirstTime, -1), 0);
    // Three seconds give a delayed pay-out time to land before the balance is read.
    step_seconds(3.f);
    const int coins = profile().get_int(keys::kTotalCoins, 0);
    EXPECT_EQ(coins > before, c.won);
    // Put back to 1 so that the 0 read after the second report can only come from that report, and
    // not from the first.
    profile().set_int(keys::kPlayingFirstTime, 1);
    c.second(manager());
    EXPECT_EQ(profile().get_int(keys::kPlayingFirstTime, -1), 0);
    step_seconds(3.f);
    // An unchanged balance means that a second win pays nothing more, and that a win reported
    // after a loss pays nothing at all.
    EXPECT_EQ(profile().get_int(keys::kTotalCoins, 0), coins);
    EXPECT_EQ(hud().game_status, c.won);
    EXPECT_TRUE(manager().GameEndedStopShooting);
  }
}

}  // namespace
}  // namespace battle_flow
