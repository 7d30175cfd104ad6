// The survival countdown on the real player rig in the arena, with a recording battle
// controller standing in for the end of the battle.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/engine.h"
#include "app/registration.h"
#include "battle/GameManager.h"
#include "battle/InGameGUI.h"
#include "battle/PlayerTimer.h"
#include "enemies/AI.h"
#include "enemies/EnemyWaveSystem.h"
#include "enemies/NPCAttack.h"
#include "enemies/NPCRegistry.h"
#include "platform/audio/audio_source.h"
#include "platform/core/world.h"
#include "platform/scene/scene_manager.h"
#include "platform/storage/profile_store.h"
#include "platform/ui/text.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/PlayerCharacter.h"
#include "state/battle_session.h"
#include "tests/game_test_support.h"

namespace zx {
namespace {

namespace fs = std::filesystem;

// Stores the delay of each win call and does not call the base class, so a test sees how often the
// battle was won and with what delay.
class RecordingGameManager : public GameManager {
  ZX_COMPONENT(RecordingGameManager)
 public:
  std::vector<float> won_after;
  void CallGameWon_AfterTime(float t) override { won_after.push_back(t); }
};
void RecordingGameManager::describe(Describe<RecordingGameManager>&) {}

class SurvivalTimer : public ::testing::Test {
 protected:
  void SetUp() override {
    register_all_components();
    // battle_session() is reached without the engine, so a victory noted by one test could outlive
    // that test's engine_; clearing it on both sides keeps the tests independent of their order.
    test::reset_game_session();
  }
  void TearDown() override {
    engine_.reset();
    test::reset_game_session();
  }

  // A survival battle whose stored record of 40 kills adds 80 s to the countdown. The timer is
  // set up on the player before the rig wakes, as a scene would have it.
  void open(float max_time = 180.f) {
    EngineOptions o;
    o.profile_path = dir_ / "profile.db";
    engine_ = std::make_unique<Engine>(o);
    // Written before the rig wakes, because the timer works out its total at the start: with the
    // default 180 s the first frame leaves maxTime at 180 + 80 = 260.
    profile().set_int("survivalMode", 1);
    profile().set_int("survivalHighScore", 40);
    profile().set_int("allowTimeOffset", 1);
    ASSERT_TRUE(engine_->scenes().load_now("arena"));
    World& w = world();
    gm_ = w.create_object("Battle").add_component<RecordingGameManager>();
    registry_ = w.create_object("NPC Manager").add_component<NPCRegistry>();

    Object& clock = w.create_object("Clock");
    clock_ = clock.add_component<Text>();
    // Clock, frame, survival panel and kill counter start in the opposite state to the one the
    // first frame should leave, so a check after one step proves that the timer switched them.
    clock_->set_enabled(false);
    frame_ = w.create_object("Frame", &clock.transform()).ref();
    frame_->set_active(false);
    seconds_ = w.create_object("Seconds").add_component<Text>();
    seconds_->set_enabled(false);
    tick_ = w.create_object("Tick").add_component<AudioSource>();
    tick_->play_on_awake = false;
    // A looping clip does not run out by itself, so ticking() turning false means that it was
    // stopped.
    tick_->loop = true;
    tick_->clip = ClipRef{"timer_tick"};
    kill_counter_ = w.create_object("Kill Counter").ref();
    survival_panel_ = w.create_object("Survival Panel").ref();
    survival_panel_->set_active(false);

    Object& rig = w.create_object("Rig");
    rig.transform().set_position({5, 1, -15});
    // Kept inactive while the player is added and the timer's fields are filled in; activating the
    // rig at the end wakes them together with the references in place.
    rig.set_active(false);
    Object* p = engine_->scenes().instantiate(TemplateRef{"player"}, &rig.transform());
    ASSERT_NE(p, nullptr);
    player_obj_ = p->ref();
    timer_ = p->add_component<PlayerTimer>();
    timer_->maxTime = max_time;
    timer_->_Time = ref_to(*clock_);
    timer_->_LastCountDownTime = ref_to(*seconds_);
    timer_->_AudioSource = ref_to(*tick_);
    timer_->ItemsToDisable = {kill_counter_};
    timer_->ItemsToEnable = {survival_panel_};
    rig.set_active(true);
  }

  // A soldier of the enemy side, registered and free to attack.
  AI* add_soldier(glm::vec3 at) {
    Object& s = world().create_object("Soldier");
    s.transform().set_position(at);
    AI* ai = s.add_component<AI>();
    ai->NPCAttackComponent = ref_to(*s.add_component<NPCAttack>());
    ai->IsAllowToAttack = true;
    registry_->RegisterNPC(ref_to(*ai));
    return ai;
  }

  World& world() { return engine_->world(); }
  ProfileStore& profile() { return engine_->profile(); }
  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine_->step();
  }
  // Must match the time one engine step takes, since tests add it to RemainingTime to cancel out
  // the frame that follows.
  float dt() const { return 1.f / 60.f; }
  bool ticking() const { return tick_->is_playing(); }
  FPSRigidBodyWalker& walker() { return *player_obj_->get_component<FPSRigidBodyWalker>(); }

  // Declared before engine_ and so destroyed after it: the folder holding profile.db outlives the
  // engine that uses it.
  test::TempFolder dir_{"survival_"};
  std::unique_ptr<Engine> engine_;
  RecordingGameManager* gm_ = nullptr;
  NPCRegistry* registry_ = nullptr;
  Text* clock_ = nullptr;
  Ref<Object> frame_;
  Text* seconds_ = nullptr;
  AudioSource* tick_ = nullptr;
  Ref<Object> kill_counter_;
  Ref<Object> survival_panel_;
  Ref<Object> player_obj_;
  PlayerTimer* timer_ = nullptr;
};

TEST_F(SurvivalTimer, FirstFrameShowsTheBonusTimeLessTheFrame) {
  open(180.f);
  EXPECT_EQ(PlayerTimer::instance.get(), timer_);
  step();
  EXPECT_TRUE(timer_->SurvivalMode);
  EXPECT_FLOAT_EQ(timer_->maxTime, 260.f);
  EXPECT_NEAR(timer_->RemainingTime, 260.f - dt(), 1e-4f);
  // 260 s less 1/60 s is 259.98 s: 4 whole minutes and 19.98 s, cut down to 19 rather than rounded
  // to 20.
  EXPECT_EQ(clock_->text, "04:19");
  EXPECT_TRUE(clock_->enabled());
  EXPECT_TRUE(frame_->active_self());
  EXPECT_FALSE(seconds_->enabled());
  EXPECT_FALSE(ticking());
  EXPECT_FALSE(kill_counter_->active_self());
  EXPECT_TRUE(survival_panel_->active_self());
  EXPECT_EQ(timer_->player.get(), player_obj_->get_component<FPSPlayer>());
}

TEST_F(SurvivalTimer, LastTenSecondsSwitchToSecondsWithTicking) {
  open();
  step();
  // One frame is added because the step takes it off again, which leaves 10.5. Half a second away
  // from a whole number, float error cannot change the text shown.
  timer_->RemainingTime = 10.5f + dt();
  step();
  EXPECT_EQ(clock_->text, "00:10");
  EXPECT_TRUE(clock_->enabled());
  EXPECT_TRUE(frame_->active_self());
  EXPECT_FALSE(seconds_->enabled());
  EXPECT_FALSE(ticking());

  timer_->RemainingTime = 9.5f + dt();
  step();
  EXPECT_EQ(seconds_->text, "09");
  EXPECT_TRUE(seconds_->enabled());
  EXPECT_FALSE(clock_->enabled());
  EXPECT_FALSE(frame_->active_self());
  EXPECT_TRUE(ticking());
}

TEST_F(SurvivalTimer, TimeUpStopsEverySoldierAndWinsThroughTheVictoryPose) {
  open();
  const std::vector<AI*> soldiers = {add_soldier({0, 0, 10}), add_soldier({-8, 0, 12}),
                                     add_soldier({8, 0, 12})};
  // At most 3 s of frames, so a player that never lands fails the assert below instead of looping
  // forever.
  for (int i = 0; i < 180 && !walker().grounded; ++i) step();
  ASSERT_TRUE(walker().grounded);
  ASSERT_FALSE(battle_session().victory);

  // The last frame takes the clock below zero; the display must not follow it.
  timer_->RemainingTime = 0.5f + dt() / 2;
  // 30 steps leave half a frame, and the 31st brings RemainingTime to about -0.008, so the end is
  // not met at exactly zero.
  std::vector<std::string> shown;
  while (timer_->SurvivalMode) {
    step();
    shown.push_back(seconds_->text);
  }
  for (const std::string& s : shown) EXPECT_NE(s.front(), '-') << s;
  EXPECT_EQ(shown.front(), "00");
  EXPECT_LT(timer_->RemainingTime, 0.f);
  EXPECT_TRUE(battle_session().victory);
  for (AI* ai : soldiers) {
    EXPECT_FALSE(ai->IsAllowToAttack);
    EXPECT_FALSE(ai->enabled());
    EXPECT_FALSE(ai->NPCAttackComponent->enabled());
  }
  // Tidied: no clock, no seconds, no ticking left for the results screen.
  EXPECT_FALSE(clock_->object().active_self());
  EXPECT_FALSE(seconds_->enabled());
  EXPECT_FALSE(ticking());

  step(30);
  EXPECT_TRUE(player_obj_->get_component<PlayerCharacter>()->posing());
  // A single entry of 0.7 proves a single call. The 30 frames last only 0.5 s, which is enough
  // because the delay is recorded and not waited for.
  EXPECT_EQ(gm_->won_after, std::vector<float>{0.7f});
  EXPECT_FALSE(ticking());
}

// Calls the static helpers without open(), so no engine exists. Seconds are cut, not rounded
// (59.99 gives 59), times below zero read as zero, and minutes may take three digits: 6000 s is
// 100:00.
TEST_F(SurvivalTimer, TimeTextsNeverGoNegative) {
  struct Case {
    float t;
    const char* clock;
    const char* seconds;
  };
  for (const Case& c :
       {Case{125.f, "02:05", "05"}, Case{59.99f, "00:59", "59"}, Case{0.f, "00:00", "00"},
        Case{-0.01f, "00:00", "00"}, Case{-75.f, "00:00", "00"}, Case{6000.f, "100:00", "00"}}) {
    EXPECT_EQ(PlayerTimer::minutes_and_seconds(c.t), c.clock) << c.t;
    EXPECT_EQ(PlayerTimer::seconds_only(c.t), c.seconds) << c.t;
  }
}

}  // namespace
}  // namespace zx
