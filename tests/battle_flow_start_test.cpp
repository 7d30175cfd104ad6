// The level starter of scene "1": the robot, the environment, the start panel and the start.

#include <glm/glm.hpp>

#include "battle_flow_fixture.h"
#include "platform/nav/nav_service.h"
#include "state/profile_keys.h"

namespace battle_flow {
namespace {

using BattleFlowStart = BattleFlow;

// Robot models named `name`: they are made on the player's body, so that they go where it
// goes; one left anywhere else is counted too, to be caught.
std::vector<zx::Object*> objects_named(zx::World& world, const std::string& name) {
  std::vector<zx::Object*> out;
  for (zx::Object* root : world.roots())
    if (root->name() == name && !root->destroyed()) out.push_back(root);
  if (zx::Object* body = world.find("Player/FPS Player/Body", true))
    for (zx::Transform* child : body->transform().children())
      if (child->object().name() == name && !child->object().destroyed())
        out.push_back(&child->object());
  return out;
}

TEST_F(BattleFlowStart, FreshCampaignWaitsBehindTheStartPanelWithRobotOneAndTheFirstWaveHeld) {
  launch();
  EXPECT_EQ(profile().get_int(keys::kThirdPersonCharacters, -1), 1);
  EXPECT_EQ(objects_named(world(), "Robot Guardian").size(), 1u);
  EXPECT_TRUE(objects_named(world(), "Robot Scout").empty());
  EXPECT_EQ(profile().get_int(keys::kTutFirstLevel, 0), 1);
  EXPECT_EQ(profile().get_int(keys::kTutSecondLevel, 0), 1);

  EXPECT_EQ(world().time().time_scale(), 0.f);
  EXPECT_TRUE(world().find("HUD/StartPanel")->active_in_scene());
  EXPECT_FALSE(hud().GamePlayCanvas->active_self());
  EXPECT_FALSE(starter().FpsPlayer->active_self());

  // One environment is on, and its points are the starter's; the others are gone.
  const int env = starter().chosen_environment();
  ASSERT_GE(env, 0);
  ASSERT_EQ(starter().Environments.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    const zx::Ref<zx::Object>& e = starter().Environments[i];
    if (i == env)
      EXPECT_TRUE(e && e->active_self());
    else
      EXPECT_FALSE(e) << i;
  }
  const Env& record = starter().EnvironmentsSPawningpoints[env];
  EXPECT_EQ(starter().SpawningPoints, record.SpawiningPoints);
  EXPECT_EQ(starter().SpawningPointsEnemyTdm, record.SpawningPointsEnemyTdm);
  EXPECT_EQ(starter().SnipersAllowed, record.ifScniperAllowed);

  // The player stands on his spawning point, the first wave is out but may not attack yet.
  const zx::Object& point = *starter().SpawningPoints.at(starter().PlayerSpawnedPoint);
  EXPECT_EQ(starter().Player->transform().position(), point.transform().position());
  EXPECT_EQ(waves().EnemySpawned.size(), 2u);
  for (const auto& e : waves().EnemySpawned) EXPECT_FALSE(e->get_component<AI>()->IsAllowToAttack);
}

TEST_F(BattleFlowStart, TheSpawnerHearsFromTheSceneStarterAndTellsTheHudObject) {
  launch();
  EXPECT_EQ(waves().StarterScript.get(), static_cast<LevelLayout*>(&starter()));
  EXPECT_EQ(waves().GameManagerScript.get(), &manager().object());
  EXPECT_EQ(waves().InGameGuiScript.get(), &hud().object());
}

TEST_F(BattleFlowStart, StartPressedTwiceStartsTheBattleOnceAndSendsTheLevelOneSound) {
  launch();
  SoundRecorder& sounds = record_camera_sounds();
  press_start();
  step();
  // The panel is gone after the first press; the HUD's own forward is the second way in.
  world().time().set_time_scale(0.5f);
  hud().start_the_game();
  step();

  EXPECT_TRUE(starter().once_called);
  EXPECT_EQ(world().time().time_scale(), 0.5f);
  EXPECT_FALSE(world().find("HUD/StartPanel", true)->active_self());
  EXPECT_TRUE(starter().FpsPlayer->active_self());
  EXPECT_TRUE(hud().GamePlayCanvas->active_self());
  EXPECT_EQ(sounds.count("FirstLevelSound"), 1);
  int vocals = 0;
  for (const auto& s : sounds.heard) vocals += s.rfind("PlayAnyClip level_start_", 0) == 0;
  EXPECT_EQ(vocals, 1);
  for (const auto& e : waves().EnemySpawned) EXPECT_TRUE(e->get_component<AI>()->IsAllowToAttack);
  // Outside team deathmatch the loadout chooser stays shut.
  EXPECT_FALSE(starter().LoadOutPanel->active_self());
}

TEST_F(BattleFlowStart, LaterLevelsStartWithoutTheFirstLevelSound) {
  launch({.level = 3});
  SoundRecorder& sounds = record_camera_sounds();
  press_start();
  step();
  EXPECT_EQ(world().time().time_scale(), 1.f);
  EXPECT_EQ(sounds.count("FirstLevelSound"), 0);
}

TEST_F(BattleFlowStart, SurvivalKeepsTimeStoppedUntilTheMissionPanelCloses) {
  launch({.profile = [](zx::ProfileStore& p) { p.set_int(keys::kSurvivalMode, 1); }});
  SoundRecorder& sounds = record_camera_sounds();
  press_start();
  step(30);
  EXPECT_EQ(world().time().time_scale(), 0.f);
  EXPECT_TRUE(hud().MissionObjectives_Panel->active_self());
  EXPECT_EQ(sounds.count("FirstLevelSound"), 0);
  tap("HUD/MissionPanel/Close");
  step();
  EXPECT_EQ(world().time().time_scale(), 1.f);
  EXPECT_FALSE(hud().MissionObjectives_Panel->active_self());
}

// The mode is fixed when the battle opens: a Profile written later, or one left over from a
// survival battle, does not turn the battle into another mode.
TEST_F(BattleFlowStart, TheModeDecidedAtTheOpeningHoldsForTheWholeStart) {
  struct Case {
    const char* name;
    int mode_num;
    int survival_before, survival_after;
    BattleMode mode;
    float time_scale;
  };
  for (const Case c : {Case{"team after survival", 1, 1, 1, BattleMode::TeamDeathmatch, 1.f},
                       Case{"campaign, survival written later", 0, 0, 1, BattleMode::Campaign, 1.f},
                       Case{"survival, cleared later", 0, 1, 0, BattleMode::Survival, 0.f}}) {
    SCOPED_TRACE(c.name);
    launch({.mode_num = c.mode_num, .profile = [&](zx::ProfileStore& p) {
              p.set_int(keys::kSurvivalMode, c.survival_before);
            }});
    profile().set_int(keys::kSurvivalMode, c.survival_after);
    EXPECT_EQ(battle_mode(world()), c.mode);
    press_start();
    step();
    EXPECT_EQ(world().time().time_scale(), c.time_scale);
    EXPECT_EQ(starter().LoadOutPanel->active_self(), c.mode == BattleMode::TeamDeathmatch);
    EXPECT_EQ(hud().MissionObjectives_Panel->active_self(), c.mode == BattleMode::Survival);
  }
}

// The stored robot number indexes the scene's three models, so it is clamped into range.
TEST_F(BattleFlowStart, StoredRobotNumberPicksItsModelAndIsClampedIntoTheList) {
  struct Case {
    int stored;
    const char* model;
    bool logged;
  };
  for (const Case c : {Case{0, "Robot Scout", false}, Case{2, "Robot Titan", false},
                       Case{7, "Robot Titan", true}, Case{-3, "Robot Scout", true}}) {
    SCOPED_TRACE(c.stored);
    launch({.profile = [&](zx::ProfileStore& p) {
      p.set_int(keys::kThirdPersonCharacters, c.stored);
    }});
    ASSERT_EQ(objects_named(world(), c.model).size(), 1u);
    EXPECT_EQ(objects_named(world(), c.model)[0]->transform().parent(),
              &world().find("Player/FPS Player/Body", true)->transform());
    int robots = 0;
    for (const char* m : {"Robot Scout", "Robot Guardian", "Robot Titan"})
      robots += static_cast<int>(objects_named(world(), m).size());
    EXPECT_EQ(robots, 1);
    EXPECT_EQ(profile().get_int(keys::kThirdPersonCharacters, 99), c.stored);
    const std::string line = "ThirPersonCharacters " + std::to_string(c.stored) + " is not a robot";
    size_t found = 0;
    for (const auto& l : world().log().lines()) found += l.text.rfind(line, 0) == 0;
    EXPECT_EQ(found, c.logged ? 1u : 0u);
  }
}

TEST_F(BattleFlowStart, EveryEnvironmentIsChosenOnSomeSeedAndCarriesCompletePointSets) {
  // The starter's draw depends on the world's seed; a few launches on new seeds reach all
  // three. Only the chosen one is left in the world, so each is checked while it is chosen.
  std::set<int> seen;
  for (uint64_t seed = 1; seed <= 16 && seen.size() < 3; ++seed) {
    engine_.reset();
    reset_statics();
    zx::EngineOptions o;
    o.profile_path = dir_ / ("profile" + std::to_string(seed) + ".db");
    o.seed = seed;
    engine_ = std::make_unique<zx::Engine>(o);
    ASSERT_TRUE(engine_->scenes().load_now("1"));
    step();
    seen.insert(starter().chosen_environment());
    const Env& env = starter().EnvironmentsSPawningpoints.at(starter().chosen_environment());
    EXPECT_GE(env.SpawningPointsEnemyTdm.size(), 6u);
    EXPECT_EQ(env.SpawiningPointsPlayerTdm.size(), 4u);
    EXPECT_FALSE(env.SniperSpawningPoints.empty());
    for (const auto& p : env.SniperSpawningPoints) EXPECT_GT(p->transform().position().y, 1.f);
    for (const auto& p : env.SpawiningPoints) {
      auto* route = p->get_component_in_children<WaypointGroup>(true);
      ASSERT_NE(route, nullptr) << p->path();
      EXPECT_GE(route->wayPoints.size(), 2u);
      EXPECT_LE(route->wayPoints.size(), 4u);
    }
    // The chosen layout is walkable: every spawning point can be reached from the player's.
    auto* nav = world().service<zx::NavService>();
    ASSERT_NE(nav, nullptr);
    ASSERT_TRUE(nav->has_mesh());
    const glm::vec3 from = starter().Player->transform().position();
    for (const auto& p : starter().SpawningPoints) {
      EXPECT_EQ(nav->calculate_path(from, p->transform().position()).status,
                zx::NavPathStatus::Complete)
          << p->path();
      // And the route a soldier of that point patrols.
      if (auto* route = p->get_component_in_children<WaypointGroup>(true)) {
        for (const auto& wp : route->wayPoints) {
          EXPECT_EQ(
              nav->calculate_path(p->transform().position(), wp->transform().position()).status,
              zx::NavPathStatus::Complete)
              << wp->path();
        }
      }
    }
  }
  EXPECT_EQ(seen.size(), 3u);
}

}  // namespace
}  // namespace battle_flow
