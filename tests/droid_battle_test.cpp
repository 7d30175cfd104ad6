// The battle scene from the level on which its waves bring droids, drones and a vehicle: the
// bot wins it, killing the machines as well as the soldiers; the air strike takes the machines
// along with the soldiers.

#include <memory>
#include <set>
#include <string>
#include <utility>

#include "app/autoplay.h"
#include "app/engine.h"
#include "app/registration.h"
#include "enemies/AI.h"
#include "enemies/CharacterDamage.h"
#include "enemies/DroidHealth.h"
#include "enemies/EnemyVehicleHealth.h"
#include "enemies/EnemyWaveSystem.h"
#include "enemies/NPCRegistry.h"
#include "enemies/rustborn/AIActivator.h"
#include "platform/scene/scene_manager.h"
#include "platform/storage/profile_store.h"
#include "state/battle_session.h"
#include "state/profile_keys.h"
#include "tests/battle_flow_fixture.h"
#include "tests/game_test_support.h"

namespace zx {
namespace {

class DroidBattle : public ::testing::Test {
 protected:
  void SetUp() override {
    register_all_components();
    test::reset_game_session();
  }
  void TearDown() override {
    engine_.reset();
    test::reset_game_session();
  }
  // A fresh launch of the bot on a campaign level, as `zorvex --autoplay --level N` starts.
  Autoplay& launch(int level, uint64_t seed) {
    EngineOptions o;
    o.profile_path = dir_ / ("profile_" + std::to_string(level) + ".db");  // fresh each
    o.seed = seed;
    engine_ = std::make_unique<Engine>(o);
    EXPECT_TRUE(engine_->scenes().load_now("startup"));
    AutoplaySettings s;
    s.skill = AutoplaySkill::perfect;
    s.level = level;
    s.seed = seed;
    return install_autoplay(engine_->world(), engine_->profile(), s);
  }

  void wins_and_destroys_the_machines(int level, uint64_t seed);

  test::TempFolder dir_{"droid_battle_"};
  std::unique_ptr<Engine> engine_;
};

TEST_F(DroidBattle, TheBotWinsLevelsWithDroidsAndAVehicleAndDestroysThem) {
  // Level 7 on seed 13 left a sniper on a tower's deck with the bot under it, until the end
  // of time.
  for (const auto& [level, seed] :
       {std::pair{4, 2}, std::pair{6, 1}, std::pair{7, 3}, std::pair{7, 13}}) {
    SCOPED_TRACE("level " + std::to_string(level));
    wins_and_destroys_the_machines(level, seed);
    engine_.reset();
    test::reset_game_session();
  }
}

void DroidBattle::wins_and_destroys_the_machines(int level, uint64_t seed) {
  Autoplay& bot = launch(level, seed);
  World& w = engine_->world();
  std::set<const Object*> machines, vehicles;
  std::set<const Object*> died;
  for (int f = 0; f < 60 * 60 * 5 && !bot.finished(); ++f) {
    engine_->step();
    for (DroidHealth* d : w.find_objects_of_type<DroidHealth>(true)) {
      machines.insert(&d->object());
      if (d->dead) died.insert(&d->object());
    }
    for (EnemyVehicleHealth* v : w.find_objects_of_type<EnemyVehicleHealth>(true))
      vehicles.insert(&v->object());
  }
  const AutoplayReport r = bot.report();
  EXPECT_EQ(r.outcome, "won");
  EXPECT_GE(machines.size(), 2u);  // one a wave
  EXPECT_EQ(died.size(), machines.size());
  EXPECT_EQ(vehicles.size(), 1u);
  EXPECT_TRUE(w.find_objects_of_type<EnemyVehicleHealth>(true).empty());  // blown up
}

}  // namespace
}  // namespace zx

namespace zx {
namespace {

class DroidBattleItems : public battle_flow::BattleFlow {};

TEST_F(DroidBattleItems, TheAirStrikeTakesTheAwakeMachinesAndTheVehicleAlongWithTheSoldiers) {
  launch({.level = 4, .profile = [](ProfileStore& p) { p.set_int(keys::kAirStrikeCount, 1); }});
  press_start();
  step_seconds(1.f);
  // A machine asleep far off is no target; wake those as the player coming near would.
  for (Rustborn::AIActivator* a : world().find_objects_of_type<Rustborn::AIActivator>())
    if (a->Holds()) a->Activate();
  step_seconds(0.5f);
  std::vector<DroidHealth*> awake = world().find_objects_of_type<DroidHealth>();
  const std::vector<EnemyVehicleHealth*> trucks =
      world().find_objects_of_type<EnemyVehicleHealth>();
  ASSERT_FALSE(awake.empty()) << "no droid awake on the field";
  ASSERT_EQ(trucks.size(), 1u);
  const Ref<Object> truck = trucks[0]->object().ref();
  const size_t soldiers = living_enemies().size();  // droids are counted apart
  const int killed = battle_session().soldier_killed;

  tap("HUD/InGame/GamePlay/AirStrike");
  step_seconds(6.f);
  for (DroidHealth* d : awake) EXPECT_TRUE(d->dead) << d->object().name();
  EXPECT_FALSE(truck);
  // Each struck soldier and droid counted once; the vehicle is no kill.
  EXPECT_GE(battle_session().soldier_killed - killed, static_cast<int>(awake.size()));
  EXPECT_LE(battle_session().soldier_killed - killed, static_cast<int>(soldiers + awake.size()));
}

// The truck comes with soldiers standing in its bed. They ride with it until it blows up, and
// then leave the soldier registry with it, counted as no kill.
TEST_F(DroidBattleItems, TheTrucksRidersStayAboardAndLeaveTheRegistryWhenItBlowsUp) {
  launch({.level = 4});
  press_start();
  step_seconds(2.f);
  const std::vector<EnemyVehicleHealth*> trucks =
      world().find_objects_of_type<EnemyVehicleHealth>();
  ASSERT_EQ(trucks.size(), 1u);
  EnemyVehicleHealth& truck = *trucks[0];
  ASSERT_EQ(truck.ChildAI.size(), 2u);
  NPCRegistry* registry = NPCRegistry::scene_registry(world());
  ASSERT_NE(registry, nullptr);
  const auto registered = [&](const AI* ai) {
    for (const Ref<AI>& n : registry->Npcs)
      if (n.get() == ai) return true;
    return false;
  };
  std::vector<Ref<AI>> riders;
  for (const Ref<CharacterDamage>& c : truck.ChildAI) {
    ASSERT_TRUE(c && c->AIComponent);
    riders.push_back(c->AIComponent);
    EXPECT_TRUE(registered(c->AIComponent.get())) << c->object().name();
    EXPECT_LT(glm::distance(c->transform().position(), truck.transform().position()), 3.f)
        << c->object().name() << " is aboard";
  }
  const int killed = battle_session().soldier_killed;
  const Ref<Object> truck_object = truck.object().ref();

  truck.ApplyDamage(10000.f);  // as the air strike's missile hits it
  step_seconds(0.5f);
  EXPECT_FALSE(truck_object);
  for (const Ref<AI>& r : riders) EXPECT_FALSE(r && registered(r.get()));
  for (const Ref<AI>& n : registry->Npcs) EXPECT_TRUE(n) << "no dangling entry";
  EXPECT_EQ(battle_session().soldier_killed, killed) << "riders are no kills";
}

}  // namespace
}  // namespace zx

namespace zx {
namespace {

class BotAndSniper : public battle_flow::BattleFlow {};

// Walking straight at a sniper on a tower ends under its deck, where neither the robot nor the
// sniper sees the other: the battle never ended. Each bot, standing there with the sniper the
// last enemy of the battle, steps out to where it sees him and wins.
TEST_F(BotAndSniper, TheBotUnderASnipersTowerStepsOutAndWins) {
  for (AutoplaySkill skill : {AutoplaySkill::perfect, AutoplaySkill::average}) {
    SCOPED_TRACE(autoplay_skill_name(skill));
    launch({.level = 1});
    AutoplaySettings s;
    s.skill = skill;
    Autoplay& bot = install_autoplay(world(), profile(), s);
    for (int f = 0; f < 600 && bot.stage() != Autoplay::Stage::Fight; ++f) step();
    ASSERT_EQ(bot.stage(), Autoplay::Stage::Fight);
    kill_all();
    step(2);
    ASSERT_EQ(waves().WaveSpawned, 2);  // the last wave
    ASSERT_FALSE(starter().sniper_points().empty());
    const Object* post = starter().sniper_points().front().get();
    ASSERT_NE(post, nullptr);
    // One more of the wave, on the tower's deck, as the wave places its snipers.
    const glm::vec3 deck = post->transform().position();
    Object* sniper = world().scenes().instantiate(waves().SniperEnemy, deck, {1.f, 0.f, 0.f, 0.f});
    ASSERT_NE(sniper, nullptr);
    auto* health = sniper->get_component<CharacterDamage>();
    ASSERT_NE(health, nullptr);
    health->WaveSystemScript = EnemyWaveSystem::instance;
    waves().EnemySpawned.push_back(sniper->ref());
    waves().TotalEnemiesSpawned += 1;
    for (Object* e : living_enemies())
      if (e != sniper) kill(*e);
    player().transform().set_position({deck.x, 1.f, deck.z});
    const Ref<Object> held = sniper->ref();
    for (int f = 0; f < 60 * 120 && bot.stage() == Autoplay::Stage::Fight; ++f) step();
    EXPECT_TRUE(hud().is_game_ended);
    EXPECT_TRUE(hud().game_status);
    const CharacterDamage* left = held ? held->get_component<CharacterDamage>() : nullptr;
    EXPECT_TRUE(!left || left->dead);
  }
}

}  // namespace
}  // namespace zx
