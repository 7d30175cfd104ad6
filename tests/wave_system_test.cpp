// The enemy spawner on a small battle fixture: waves by distance band, team deathmatch,
// survival refills and the end of a battle.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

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
#include "state/battle_mode.h"
#include "state/battle_session.h"
#include "tests/game_test_support.h"

namespace {

namespace fs = std::filesystem;

// Counts reported wins in place of the manager's own ending. CallGameWon() does not call the base,
// so a test can go on after a win and see whether a second one is reported.
class RecordingManager : public GameManager {
  ZX_COMPONENT(RecordingManager)
 public:
  int won = 0;
  void CallGameWon() override { ++won; }
};
void RecordingManager::describe(zx::Describe<RecordingManager>&) {}

// Six spawning points along +x, each with a route; four more for team deathmatch.
constexpr const char* kScene = R"({
  "objects": [
    {"name": "Battle", "components": [{"type": "RecordingManager"}, {"type": "InGameGUI"}]},
    {"name": "PlayerObj"},
    {"name": "P1", "position": [5, 0, 0], "children": [{"name": "Route", "components": [{"type": "WaypointGroup"}]}]},
    {"name": "P2", "position": [10, 0, 0], "children": [{"name": "Route", "components": [{"type": "WaypointGroup"}]}]},
    {"name": "P3", "position": [15, 0, 0], "children": [{"name": "Route", "components": [{"type": "WaypointGroup"}]}]},
    {"name": "P4", "position": [20, 0, 0], "children": [{"name": "Route", "components": [{"type": "WaypointGroup"}]}]},
    {"name": "P5", "position": [30, 0, 0], "children": [{"name": "Route", "components": [{"type": "WaypointGroup"}]}]},
    {"name": "P6", "position": [50, 0, 0], "children": [{"name": "Route", "components": [{"type": "WaypointGroup"}]}]},
    {"name": "T1", "position": [0, 0, 10]}, {"name": "T2", "position": [0, 0, 20]},
    {"name": "T3", "position": [0, 0, 30]}, {"name": "T4", "position": [0, 0, 40]},
    {"name": "S1", "position": [0, 5, -10]},
    {"name": "Starter", "components": [{"type": "game_starter",
      "SpawningPoints": ["P1", "P2", "P3", "P4", "P5", "P6"],
      "SniperSpawningPoints": ["S1"],
      "SpawningPointsEnemyTdm": ["T1", "T2", "T3", "T4"],
      "SpawningPointsSniperEnemyTdm": ["S1"]}]},
    {"name": "Waves", "components": [{"type": "EnemyWaveSystem",
      "EnemyToSpawn": ["grunt"], "SniperEnemy": "grunt", "EnemyToSpawnTdm": "grunt",
      "StarterScript": "Starter", "GameManagerScript": "Battle", "InGameGuiScript": "Battle",
      "Player": "PlayerObj",
      "MinDistEnemiesFromPlayer": [0, 8, 0, 100, 0],
      "MaxDistEnemiesFromPlayer": [0, 25, 0, 200, 0],
      "MyLevels": [
        {"NumOfWaves": []},
        {"NumOfWaves": [{"NumOfEnemiesInWave": 2}, {"NumOfEnemiesInWave": 5}]},
        {"NumOfWaves": [{"NumOfEnemiesInWave": 3}]},
        {"NumOfWaves": [{"NumOfEnemiesInWave": 2}]},
        {"NumOfWaves": [{"NumOfEnemiesInWave": 0}, {"NumOfEnemiesInWave": 2}]}]}]}
  ]
})";

constexpr const char* kGrunt =
    R"({"name": "Grunt", "components": [{"type": "AI"}, {"type": "CharacterDamage"}]})";

// Runs the spawner on files written to a temporary folder. A test loads the scene with open(),
// calls a spawn method itself and reports deaths through kill(), so waves advance without a shot
// being fired.
class WaveSystem : public ::testing::Test {
 protected:
  // Prepares just the files and the registry. The engine waits for open(), because level and mode
  // have to be in the session before the scene loads.
  void SetUp() override {
    zx::register_all_components();
    zx::registry().add<RecordingManager>();
    zx::test::reset_game_session();
    fs::create_directories(dir_ / "content/scenes");
    fs::create_directories(dir_ / "content/templates");
    std::ofstream(dir_ / "content/scenes/waves.json") << kScene;
    std::ofstream(dir_ / "content/templates/grunt.json") << kGrunt;
  }
  void TearDown() override {
    // The engine goes before the session is cleared, so no component outlives the state it worked
    // with.
    engine_.reset();
    zx::test::reset_game_session();
  }
  void open(int level, int mode = 0, int survival = -1) {
    battle_session().level_no = level;
    battle_session().ModeNum = mode;
    zx::EngineOptions o;
    o.content_dir = dir_ / "content";
    o.profile_path = dir_ / "profile.db";
    engine_ = std::make_unique<zx::Engine>(o);
    // With -1 nothing is written and the key stays as profile.db has it; 0 and 1 are stored before
    // the scene loads.
    if (survival >= 0) engine_->profile().set_int("survivalMode", survival);
    ASSERT_TRUE(engine_->scenes().load_now("waves"));
    waves_ = world().find("Waves")->get_component<EnemyWaveSystem>();
    ASSERT_NE(waves_, nullptr);
  }
  zx::World& world() { return engine_->world(); }
  zx::Object& obj(const char* name) { return *world().find(name); }
  // The live soldiers the spawner placed, and where.
  std::vector<zx::Object*> soldiers() {
    std::vector<zx::Object*> out;
    // Drops entries whose object is gone but does not look at hit points. A soldier just killed is
    // still in the list, so 4 soldiers with one kill and one replacement count as 5.
    for (auto& s : waves_->EnemySpawned)
      if (s) out.push_back(s.get());
    return out;
  }
  std::set<float> xs() {
    // A set merges soldiers that share a point: if its size equals the number of soldiers, no two
    // have the same x.
    std::set<float> out;
    for (auto* s : soldiers()) out.insert(s->transform().position().x);
    return out;
  }
  void kill(zx::Object& soldier) {
    // Life goes to zero before the report, since the spawner may place new soldiers inside
    // EnemyDiedNew(), and survival treats a route as free once its walker is dead.
    soldier.get_component<CharacterDamage>()->hitPoints = 0.f;
    waves_->EnemyDiedNew(false);
  }
  void kill_all() {
    // Walks a copy taken before the first kill, so soldiers that these deaths bring in are left
    // alive. The hit point test keeps one already dead from being reported twice.
    for (auto* s : soldiers())
      if (s->get_component<CharacterDamage>()->hitPoints > 0.f) kill(*s);
  }

  zx::test::TempFolder dir_{"waves_"};
  std::unique_ptr<zx::Engine> engine_;
  EnemyWaveSystem* waves_ = nullptr;
};

TEST_F(WaveSystem, CampaignWavesComeAroundThePlayerAndTheLastEndsInVictory) {
  open(1);
  waves_->CheckDistanceAndSpawnEnemyNew(obj("PlayerObj").ref());
  // Level 1's band 8..25 around the origin holds 10, 15 and 20.
  ASSERT_EQ(soldiers().size(), 2u);
  for (float x : xs()) EXPECT_TRUE(x == 10.f || x == 15.f || x == 20.f) << x;
  EXPECT_EQ(waves_->TotalEnemiesSpawned, 2);
  EXPECT_EQ(waves_->WaveSpawned, 1);
  for (auto* s : soldiers())
    EXPECT_EQ(s->get_component<CharacterDamage>()->WaveSystemScript.get(), waves_)
        << "its death is counted here";
  for (auto* s : soldiers()) EXPECT_FALSE(s->get_component<AI>()->IsAllowToAttack);

  // The next wave comes around where the player is now: only 30 lies 8..25 from 50.
  obj("PlayerObj").transform().set_position({50, 0, 0});
  kill(*soldiers()[0]);
  EXPECT_EQ(waves_->WaveSpawned, 1);
  kill(*soldiers()[1]);
  EXPECT_EQ(battle_session().soldier_killed, 2);
  EXPECT_EQ(waves_->WaveSpawned, 2);
  ASSERT_EQ(soldiers().size(), 1u) << "a wave of 5 with one point in the band places one";
  // From 50 the point at 30 is 20 away, while 20 is already 30 away and 50 itself is at distance
  // 0, below the minimum of 8.
  EXPECT_EQ(xs(), std::set<float>{30.f});
  EXPECT_TRUE(soldiers()[0]->get_component<AI>()->IsAllowToAttack) << "later waves attack at once";
  EXPECT_FALSE(battle_session().victory);

  // One kill finishes this wave although its table entry says 5, because the spawner waits for the
  // soldiers it placed. The total is 2 + 1 = 3.
  kill_all();
  EXPECT_TRUE(battle_session().victory);
  EXPECT_EQ(battle_session().soldier_killed, 3);
}

TEST_F(WaveSystem, DistanceBandsFallBackAndLevelsClamp) {
  struct Case {
    int level;
    size_t placed;
    std::set<float> allowed;
    bool logged;
  };
  const std::set<float> all = {5, 10, 15, 20, 30, 50};
  // In the second row the farthest point is 50 from the player, well short of 100. Level 9 goes to
  // index 4, whose second wave has the 2 soldiers expected here.
  const Case cases[] = {
      {2, 3, all, false},  // maximum 0: every point at least the minimum away
      {3, 2, all, true},   // no point in 100..200: all points instead
      {9, 2, all, true},   // beyond the tables: the last level (4), its empty first wave done
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    open(c.level);
    world().log().clear();
    waves_->CheckDistanceAndSpawnEnemyNew(obj("PlayerObj").ref());
    EXPECT_EQ(soldiers().size(), c.placed);
    EXPECT_EQ(xs().size(), c.placed) << "distinct points";
    for (float x : xs()) EXPECT_TRUE(c.allowed.count(x)) << x;
    EXPECT_EQ(!world().log().lines().empty(), c.logged);
    // open() builds the new engine before it lets go of the old one, and both use the same
    // profile.db, so the old one is dropped first. TearDown() runs once per test, not per case.
    engine_.reset();
    GameManager::reset_session();
  }
}

TEST_F(WaveSystem, AnEmptyWaveCountsAsDone) {
  open(4);
  waves_->CheckDistanceAndSpawnEnemyNew(obj("PlayerObj").ref());
  // Two waves are counted after one call: no death can come from a wave of 0, so waiting for one
  // would stall the battle.
  EXPECT_EQ(waves_->WaveSpawned, 2);
  EXPECT_EQ(soldiers().size(), 2u);
  kill_all();
  EXPECT_TRUE(battle_session().victory);
}

TEST_F(WaveSystem, TeamDeathmatchStartsFourHuntsWithHalfReplacesAndWinsAtTheTarget) {
  open(1, /*mode=*/1);
  battle_session().EnemiesTdm = 3;
  waves_->SpawnEnemyNewTdm();
  ASSERT_EQ(soldiers().size(), 4u);
  std::set<float> zs;
  for (auto* s : soldiers()) zs.insert(s->transform().position().z);
  EXPECT_EQ(zs, (std::set<float>{10, 20, 30, 40}));
  EXPECT_EQ(waves_->TotalEnemiesSpawned, 4);
  // Soldier i hunts when i / 4 is below one half: 0 and 0.25 are, 0.5 and 0.75 are not.
  waves_->StartAllEnemiesHuntPlayer();
  const auto four = soldiers();
  EXPECT_TRUE(four[0]->get_component<AI>()->huntPlayer);
  EXPECT_TRUE(four[1]->get_component<AI>()->huntPlayer);
  EXPECT_FALSE(four[2]->get_component<AI>()->huntPlayer) << "2 / 4 is not below one half";
  EXPECT_FALSE(four[3]->get_component<AI>()->huntPlayer);

  kill(*four[0]);
  ASSERT_EQ(soldiers().size(), 5u);
  auto* fresh = soldiers().back();
  EXPECT_FALSE(fresh->get_component<CharacterDamage>()->CanGetDamage);
  EXPECT_TRUE(fresh->get_component<CharacterDamage>()->CanBlink);
  EXPECT_TRUE(fresh->get_component<AI>()->huntPlayer);
  EXPECT_TRUE(fresh->get_component<AI>()->IsAllowToAttack);

  kill(*four[1]);
  auto* manager = obj("Battle").get_component<RecordingManager>();
  EXPECT_EQ(manager->won, 0);
  kill(*four[2]);
  EXPECT_EQ(manager->won, 1);
  EXPECT_EQ(soldiers().size(), 6u) << "no replacement for the winning kill";
}

TEST_F(WaveSystem, TheWinGoesToTheControllerTheSceneWiresElseToTheOpenBattles) {
  open(1, /*mode=*/1);
  battle_session().EnemiesTdm = 1;
  auto* wired = obj("Battle").get_component<RecordingManager>();
  // A controller woken later is the open battle's, by its class-wide handle.
  auto* other = world().create_object("Other").add_component<RecordingManager>();
  // The later manager must have taken over the handle, or the checks below could not tell the two
  // ways of finding a manager apart.
  ASSERT_EQ(GameManager::instance.get(), other);
  waves_->SpawnEnemyNewTdm();
  ASSERT_GE(soldiers().size(), 2u);
  const auto two = soldiers();
  kill(*two[0]);
  EXPECT_EQ(wired->won, 1);
  EXPECT_EQ(other->won, 0);
  // Both references point to the object with the wired manager, so both are cleared; what remains
  // is the class-wide handle. The second kill is past the target of 1 and still reports a win.
  waves_->GameManagerScript.reset();
  waves_->InGameGuiScript.reset();
  kill(*two[1]);
  EXPECT_EQ(wired->won, 1);
  EXPECT_EQ(other->won, 1);
}

TEST_F(WaveSystem, SurvivalRefillsTwoOrThreeOnFreeRoutesAndNeverWins) {
  open(1, 0, /*survival=*/1);
  // Four routes are walked by living soldiers: only P5 and P6 are free.
  std::vector<zx::Object*> walkers;
  for (const char* p : {"P1/Route", "P2/Route", "P3/Route", "P4/Route"}) {
    zx::Object& walker = world().create_object("Walker");
    // CharacterDamage is what marks a walker as living; with the route's target set to him, the
    // route is taken.
    walker.add_component<CharacterDamage>();
    obj(p).get_component<WaypointGroup>()->target = walker.ref();
    walkers.push_back(&walker);
  }
  // Stands for one soldier on the field, so the single death reported next empties it and sets off
  // a refill without a first spawn.
  waves_->TotalEnemiesSpawned = 1;
  waves_->EnemyDiedNew(false);
  // Two free routes cap the refill at two. Both points lie beyond level 1's maximum of 25, so the
  // distance band does not limit survival.
  EXPECT_EQ(xs(), (std::set<float>{30, 50}));
  EXPECT_EQ(waves_->TotalEnemiesSpawned, 2) << "counts the soldiers placed";
  for (auto* s : soldiers()) {
    AI* ai = s->get_component<AI>();
    EXPECT_TRUE(ai->huntPlayer && ai->IsAllowToAttack);
    EXPECT_EQ(ai->runSpeed, 6.f);
    ASSERT_TRUE(ai->waypointGroup);
    EXPECT_EQ(ai->waypointGroup->target.get(), s) << "the route is taken by its soldier";
  }
  // Once everybody has died every route is free again, and the field fills with 2 or 3.
  for (auto* w : walkers) w->get_component<CharacterDamage>()->hitPoints = 0.f;
  // The refill size varies, so several rounds are played. The dead stay in the list, so its growth
  // is the number placed; TotalEnemiesSpawned starts again with each refill.
  for (int round = 0; round < 5; ++round) {
    const size_t before = soldiers().size();
    kill_all();
    const size_t placed = soldiers().size() - before;
    EXPECT_TRUE(placed == 2 || placed == 3) << placed;
    EXPECT_EQ(waves_->TotalEnemiesSpawned, static_cast<int>(placed));
  }
  EXPECT_FALSE(battle_session().victory);
}

TEST_F(WaveSystem, DeathsAfterTheEndSpawnNothing) {
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    open(1, mode, /*survival=*/0);
    if (mode == 0)
      waves_->CheckDistanceAndSpawnEnemyNew(obj("PlayerObj").ref());
    else
      waves_->SpawnEnemyNewTdm();
    const size_t before = soldiers().size();
    // Raised by hand before the deaths. Otherwise the campaign's two kills would bring wave two,
    // and a team deathmatch kill a replacement.
    GameManager::instance->GameEndedStopShooting = true;
    kill_all();
    EXPECT_EQ(soldiers().size(), before);
    EXPECT_EQ(waves_->WaveSpawned, mode == 0 ? 1 : 0);
    engine_.reset();
    GameManager::reset_session();
  }
}

TEST_F(WaveSystem, TheModeIsDecidedOnceWhenTheBattleOpens) {
  struct Case {
    int mode_num;
    int survival;  // -1: key absent
    BattleMode expected;
  };
  const Case cases[] = {
      {0, -1, BattleMode::Campaign},       {0, 0, BattleMode::Campaign},
      {0, 1, BattleMode::Survival},        {1, 1, BattleMode::TeamDeathmatch},
      {1, -1, BattleMode::TeamDeathmatch},
  };
  for (const Case& c : cases) {
    open(1, c.mode_num, c.survival);
    EXPECT_EQ(battle_mode(world()), c.expected) << c.mode_num << " " << c.survival;
    // A later change of the Profile does not change the running battle.
    engine_->profile().set_int("survivalMode", c.expected == BattleMode::Survival ? 0 : 1);
    EXPECT_EQ(battle_mode(world()), c.expected);
    engine_.reset();
    GameManager::reset_session();
  }
}

TEST_F(WaveSystem, TheAirStrikeComesBack4Point5SecondsAfterItsExplosion) {
  open(1);
  auto* hud = obj("Battle").get_component<InGameGUI>();
  hud->AirStrikePressed = true;
  world().time().set_time_scale(1.f);  // the battle has started
  waves_->ExplosionEffect({1, 0, 1});
  // 60 x 4.4 is 264 frames, or 4.4 s. The 12 frames after it reach 4.6 s, so the change has to
  // fall in the 0.2 s around 4.5.
  for (int i = 0; i < 60 * 4.4; ++i) world().step(1.f / 60);
  EXPECT_TRUE(hud->AirStrikePressed);
  for (int i = 0; i < 12; ++i) world().step(1.f / 60);
  EXPECT_FALSE(hud->AirStrikePressed);
}

}  // namespace
