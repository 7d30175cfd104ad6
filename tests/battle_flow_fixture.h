#pragma once

// The battle scene "1" played headless: a temp profile, the real scene, and small recorders
// for the messages the battle flow sends out.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/engine.h"
#include "app/registration.h"
#include "battle/GameManager.h"
#include "battle/InGameGUI.h"
#include "battle/game_starter.h"
#include "enemies/AI.h"
#include "enemies/CharacterDamage.h"
#include "enemies/EnemyWaveSystem.h"
#include "enemies/WaypointGroup.h"
#include "platform/core/world.h"
#include "platform/scene/scene_manager.h"
#include "platform/storage/profile_store.h"
#include "platform/ui/ui_events.h"
#include "player/FPSPlayer.h"
#include "state/GameManager1.h"
#include "state/battle_session.h"
#include "tests/game_test_support.h"

namespace battle_flow {

namespace fs = std::filesystem;

// Stands on the main camera and the voice-line object: remembers every sound asked for.
class SoundRecorder : public zx::Component {
  ZX_COMPONENT(SoundRecorder)
 public:
  std::vector<std::string> heard;
  void FirstLevelSound() { heard.push_back("FirstLevelSound"); }
  void PlayAnyClip(zx::ClipRef clip) { heard.push_back("PlayAnyClip " + clip.name); }
  void play_mission_accomplished() { heard.push_back("play_mission_accomplished"); }
  void play_generic_mission_fail() { heard.push_back("play_generic_mission_fail"); }
  int count(const std::string& what) const {
    return static_cast<int>(std::count(heard.begin(), heard.end(), what));
  }
};

inline void SoundRecorder::describe(zx::Describe<SoundRecorder>& d) {
  d.op("FirstLevelSound", &SoundRecorder::FirstLevelSound)
      .op("PlayAnyClip", &SoundRecorder::PlayAnyClip)
      .op("play_mission_accomplished", &SoundRecorder::play_mission_accomplished)
      .op("play_generic_mission_fail", &SoundRecorder::play_generic_mission_fail);
}

// Sits beside the HUD and counts the "game_is_ended" messages with their outcome.
class EndRecorder : public zx::Component {
  ZX_COMPONENT(EndRecorder)
 public:
  std::vector<bool> ends;
  void game_is_ended(bool status) { ends.push_back(status); }
};

inline void EndRecorder::describe(zx::Describe<EndRecorder>& d) {
  d.op("game_is_ended", &EndRecorder::game_is_ended);
}

struct Launch {
  int mode_num = 0;
  int level = 1;
  std::function<void(zx::ProfileStore&)> profile = nullptr;
};

class BattleFlow : public ::testing::Test {
 protected:
  void SetUp() override { zx::register_all_components(); }
  void TearDown() override {
    engine_.reset();
    reset_statics();
  }
  static void reset_statics() { zx::test::reset_game_session(); }

  // Loads scene "1" on a fresh profile (plus what `l.profile` writes) and runs one frame.
  void launch(const Launch& l = {}) {
    engine_.reset();
    reset_statics();
    battle_session().ModeNum = l.mode_num;
    battle_session().level_no = l.level;
    zx::EngineOptions o;
    o.profile_path = dir_ / "profile.db";
    engine_ = std::make_unique<zx::Engine>(o);
    if (l.profile) l.profile(engine_->profile());
    ASSERT_TRUE(engine_->scenes().load_now("1"));
    step();
  }

  zx::World& world() { return engine_->world(); }
  zx::ProfileStore& profile() { return engine_->profile(); }
  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine_->step();
  }
  // Frames of the fixed 1/60 s step covering `seconds` of unscaled time.
  void step_seconds(float seconds) { step(static_cast<int>(seconds * 60.f + 0.5f)); }

  game_starter& starter() { return *world().find_object_of_type<game_starter>(); }
  GameManager& manager() { return *GameManager::instance; }
  InGameGUI& hud() { return *InGameGUI::instance; }
  EnemyWaveSystem& waves() { return *EnemyWaveSystem::instance; }
  FPSPlayer& player() { return *FPSPlayer::instance; }

  void tap(const std::string& path) {
    zx::Object* o = world().find(path);
    ASSERT_NE(o, nullptr) << path;
    auto* events = world().service<zx::UiEvents>();
    ASSERT_NE(events, nullptr);
    const zx::TapResult r = events->tap(*o);
    ASSERT_TRUE(r.ok) << path << ": " << r.error;
  }
  void press_start() { tap("HUD/StartPanel/Start"); }

  // Soldiers of the wave system that are still standing.
  std::vector<zx::Object*> living_enemies() {
    std::vector<zx::Object*> out;
    for (const auto& e : waves().EnemySpawned)
      if (e && e->get_component<CharacterDamage>() && !e->get_component<CharacterDamage>()->dead)
        out.push_back(e.get());
    return out;
  }
  // A killing shot from the player, through the soldier kit's damage.
  void kill(zx::Object& soldier) {
    auto* health = soldier.get_component<CharacterDamage>();
    ASSERT_NE(health, nullptr) << soldier.name();
    health->CanGetDamage = true;
    // The spawner does not yet tell its soldiers where to report; stand in for that link.
    if (!health->WaveSystemScript && !health->IsCompanion)
      health->WaveSystemScript = EnemyWaveSystem::instance;
    zx::Ref<zx::Object> shooter =
        FPSPlayer::instance ? player().object().ref() : zx::Ref<zx::Object>();
    health->ApplyDamage(10000.f, {0, 0, 1}, player().transform().position(), shooter, true, false);
  }
  void kill_all() {
    for (zx::Object* e : living_enemies()) kill(*e);
  }

  SoundRecorder& record_camera_sounds() {
    zx::Object* cam = world().find_with_tag("MainCamera");
    if (!cam) cam = world().find("Player/FPS Player/CameraRig/Main Camera", true);
    EXPECT_NE(cam, nullptr);
    return *cam->add_component<SoundRecorder>();
  }
  // On the scene's voice-line player, or on a stand-in when the scene has none.
  SoundRecorder& record_voice_lines() {
    zx::Object* voice = world().find_with_tag("interactive_sound");
    if (!voice) {
      voice = &world().create_object("Voice");
      voice->set_tag("interactive_sound");
    }
    return *voice->add_component<SoundRecorder>();
  }

  zx::test::TempFolder dir_{"battle_flow_"};
  std::unique_ptr<zx::Engine> engine_;
};

}  // namespace battle_flow
