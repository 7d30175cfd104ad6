#pragma once

// The real player rig in the test arena, with recording stand-ins for the battle pieces
// that another part of the game owns.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "app/engine.h"
#include "app/registration.h"
#include "battle/GameManager.h"
#include "battle/InGameGUI.h"
#include "battle/game_starter.h"
#include "enemies/EnemyWaveSystem.h"
#include "platform/core/world.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/scene_manager.h"
#include "platform/storage/profile_store.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/InputControl.h"
#include "player/SmoothMouseLook.h"
#include "state/battle_mode.h"
#include "state/battle_session.h"
#include "tests/game_test_support.h"

namespace zx::player_test {

class RecordingGameManager : public GameManager {
  ZX_COMPONENT(RecordingGameManager)
 public:
  int fails = 0;
  std::vector<float> won_after;
  void CallGameFail() override { ++fails; }
  void CallGameWon_AfterTime(float t) override { won_after.push_back(t); }
};
inline void RecordingGameManager::describe(Describe<RecordingGameManager>&) {}

class RecordingWaveSystem : public EnemyWaveSystem {
  ZX_COMPONENT(RecordingWaveSystem)
 public:
  int scopes = 0;
  void start() override {}
  void update() override {}
  void ScopePressed() override { ++scopes; }
};
inline void RecordingWaveSystem::describe(Describe<RecordingWaveSystem>&) {}

// The level starter with its own start-up (placing the player, pausing the battle) left out:
// these tests only hand it spawning points.
class QuietStarter : public game_starter {
  ZX_COMPONENT(QuietStarter)
 public:
  void awake() override {}
  void on_enable() override {}
  void start() override {}
};
inline void QuietStarter::describe(Describe<QuietStarter>&) {}

class PlayerScene : public ::testing::Test {
 protected:
  void SetUp() override {
    register_all_components();
    reset_statics();
  }
  void TearDown() override {
    engine_.reset();
    reset_statics();
  }
  static void reset_statics() { test::reset_game_session(); }

  // The arena with a battle controller, and the player rig at `at`. `profile` runs before
  // anything of the battle wakes.
  void open(glm::vec3 at = {5, 1, -15},
            const std::function<void(ProfileStore&)>& profile = nullptr) {
    EngineOptions o;
    o.profile_path = dir_ / "profile.db";
    engine_ = std::make_unique<Engine>(o);
    if (profile) profile(engine_->profile());
    ASSERT_TRUE(engine_->scenes().load_now("arena"));
    Object& battle = world().create_object("Battle");
    gm_ = battle.add_component<RecordingGameManager>();
    GameManager::instance = ref_to(static_cast<GameManager&>(*gm_));
    Object* p = engine_->scenes().instantiate(TemplateRef{"player"}, at, glm::quat(1, 0, 0, 0));
    ASSERT_NE(p, nullptr);
    player_obj_ = p->ref();
    step();
  }
  // The battle mode is decided when a battle opens; this decides it again, as a new battle would.
  void reopen_as(int mode_num) {
    battle_session().ModeNum = mode_num;
    battle_session().decided_mode = decide_battle_mode(world());
  }
  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine_->step();
  }
  void seconds(float s) { step(static_cast<int>(s * 60.f + 0.5f)); }
  // Steps until the walker stands on something, at most `limit` seconds.
  bool settle(float limit = 3.f) {
    for (int i = 0; i < static_cast<int>(limit * 60); ++i) {
      step();
      if (walker().grounded) return true;
    }
    return false;
  }

  World& world() { return engine_->world(); }
  ProfileStore& profile() { return engine_->profile(); }
  Object& player_obj() { return *player_obj_; }
  FPSPlayer& player() { return *player_obj_->get_component<FPSPlayer>(); }
  FPSRigidBodyWalker& walker() { return *player_obj_->get_component<FPSRigidBodyWalker>(); }
  InputControl& input() { return *player_obj_->get_component<InputControl>(); }
  Rigidbody& body() { return *player_obj_->get_component<Rigidbody>(); }
  RecordingGameManager& gm() { return *gm_; }

  test::TempFolder dir_{"player_"};
  std::unique_ptr<Engine> engine_;
  Ref<Object> player_obj_;
  RecordingGameManager* gm_ = nullptr;
};

}  // namespace zx::player_test
