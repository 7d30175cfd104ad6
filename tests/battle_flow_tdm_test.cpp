// Team deathmatch in scene "1": the start, replacements, the win, the loss and the replay.

#include <glm/glm.hpp>

#include "battle_flow_fixture.h"
#include "state/battle_session.h"

namespace battle_flow {
namespace {

// Battles launched with mode number 1. In battle_session(), soldier_killed counts the kills of the
// player's side and player_killed that side's deaths, the player's own included. Both are held
// against EnemiesTdm: the first to reach it decides the win or the loss.
class BattleFlowTdm : public BattleFlow {
 protected:
  void start_tdm() {
    launch({.mode_num = 1});
    press_start();
    step(10);
  }
  // Leaves out the dead, so the size read right after a kill tells whether a replacement came: 3
  // means yes, 2 means no.
  std::vector<zx::Object*> companions() {
    std::vector<zx::Object*> out;
    for (CharacterDamage* c : world().find_objects_of_type<CharacterDamage>())
      if (c->IsCompanion && !c->dead) out.push_back(&c->object());
    return out;
  }
  // CanGetDamage is raised first, so that a companion that is still protected dies as well.
  void kill_companion(zx::Object& companion) {
    auto* health = companion.get_component<CharacterDamage>();
    health->CanGetDamage = true;
    health->ApplyDamage(10000.f, {0, 0, 1}, glm::vec3(0.f), {}, false, false);
  }
  static bool at(const zx::Object& o, const zx::Object& point) {
    return glm::distance(o.transform().position(), point.transform().position()) < 1e-3f;
  }
};

TEST_F(BattleFlowTdm, StartPlacesTheTeamAndFourEnemiesAtDistinctPointsWithTheFirstHalfHunting) {
  // Placement is read before the start: once it runs the soldiers walk off.
  launch({.mode_num = 1});
  const auto& team = starter().SpawningPointsPlayersTdm;
  ASSERT_EQ(team.size(), 4u);
  EXPECT_TRUE(at(*starter().Player, *team[0]));
  EXPECT_EQ(starter().PlayerSpawnedPoint, 0);
  const auto mates = companions();
  ASSERT_EQ(mates.size(), 3u);
  // Point 0 is the player's, so the companions are looked for from 1 up. Exactly one on each of
  // the three points means that no two share a point.
  for (size_t i = 1; i < 4; ++i) {
    int here = 0;
    for (zx::Object* m : mates) here += at(*m, *team[i]);
    EXPECT_EQ(here, 1) << "team point " << i;
  }

  const auto& spawned = waves().EnemySpawned;
  ASSERT_EQ(spawned.size(), 4u);
  // Two enemies on the same point would leave a single entry here, and the size would fall below
  // 4.
  std::set<const zx::Object*> points;
  for (const auto& e : spawned) {
    const zx::Object* where = nullptr;
    for (const auto* list :
         {&starter().SpawningPointsEnemyTdm, &starter().SpawningPointsSniperEnemyTdm})
      for (const auto& p : *list)
        if (at(*e, *p)) where = p.get();
    ASSERT_NE(where, nullptr) << e->name();
    points.insert(where);
  }
  EXPECT_EQ(points.size(), 4u);
  press_start();
  step();
  // Half of the four hunt: soldiers 0 and 1 do, 2 and 3 do not.
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(spawned[i]->get_component<AI>()->huntPlayer, i < 2) << i;
  EXPECT_TRUE(starter().LoadOutPanel->active_self());
  EXPECT_EQ(world().time().time_scale(), 1.f);
}

TEST_F(BattleFlowTdm, KillsBringProtectedReplacementsUntilTheTargetWinsAndThenNothingMore) {
  start_tdm();
  // Lowers the target so that the third kill wins.
  battle_session().EnemiesTdm = 3;
  zx::Object* first = nullptr;
  for (const auto& e : waves().EnemySpawned)
    if (!e->get_component<AI>()->IsSniper) first = e.get();
  ASSERT_NE(first, nullptr);
  kill(*first);
  // The dead soldier keeps its entry, so one replacement makes 4 + 1 = 5, with the newest at the
  // back.
  ASSERT_EQ(waves().EnemySpawned.size(), 5u);
  zx::Object& fresh = *waves().EnemySpawned.back();
  EXPECT_FALSE(fresh.get_component<CharacterDamage>()->CanGetDamage);
  EXPECT_TRUE(fresh.get_component<CharacterDamage>()->CanBlink);
  EXPECT_TRUE(fresh.get_component<AI>()->huntPlayer);
  EXPECT_TRUE(fresh.get_component<AI>()->IsAllowToAttack);
  EXPECT_FALSE(hud().is_game_ended);

  // The living are listed anew for each kill, because the kill before has changed them. These two
  // bring the count to 3.
  kill(*living_enemies().at(0));
  kill(*living_enemies().at(0));
  EXPECT_EQ(battle_session().soldier_killed, 3);
  EXPECT_TRUE(hud().is_game_ended);
  EXPECT_TRUE(hud().game_status);
  EXPECT_TRUE(manager().GameEndedStopShooting);
  EXPECT_TRUE(GameManager::battle_ended());

  // After the end neither side gets anyone new.
  const size_t enemies = waves().EnemySpawned.size();
  kill(*living_enemies().at(0));
  EXPECT_EQ(waves().EnemySpawned.size(), enemies);
  kill_companion(*companions().at(0));
  EXPECT_EQ(companions().size(), 2u);
}

TEST_F(BattleFlowTdm, PlayerDeathReplaysTwentyFramesWhileTheFightGoesOnThenRespawnsOnATeamPoint) {
  start_tdm();
  zx::Object& attacker = *living_enemies().at(0);
  // Marks the soldier that the death replay is expected to pick as SelectedEnemy.
  attacker.get_component<AI>()->AmAttacking = true;
  player().Die();
  ASSERT_TRUE(manager().AllowMoveDeathCam);
  EXPECT_EQ(manager().SelectedEnemy.get(), &attacker);
  for (zx::Object* e : living_enemies()) EXPECT_TRUE(e->get_component<AI>()->IsAllowToAttack);
  // The camera still moves after frame 20 and has stopped after frame 21.
  step(20);
  EXPECT_TRUE(manager().AllowMoveDeathCam);
  step();
  EXPECT_FALSE(manager().AllowMoveDeathCam);
  EXPECT_EQ(battle_session().player_killed, 1);
  // The two waits bracket the respawn, about 2 s after the replay: still dead at 1.9 s, alive at
  // 2.1 s.
  step_seconds(1.9f);
  EXPECT_TRUE(player().dead());
  step_seconds(0.2f);
  EXPECT_FALSE(player().dead());
  const auto& team = starter().SpawningPointsPlayersTdm;
  EXPECT_TRUE(at(*starter().Player, *team.at(starter().PlayerSpawnedPoint)));
  EXPECT_TRUE(starter().LoadOutPanel->active_self());
  // The HUD comes back 3 s after the respawn.
  EXPECT_FALSE(hud().GamePlayCanvas->active_self());
  step_seconds(3.1f);
  EXPECT_TRUE(hud().GamePlayCanvas->active_self());
}

TEST_F(BattleFlowTdm, CompanionsAreReplacedUntilTheSideHasDiedFortyTimes) {
  start_tdm();
  kill_companion(*companions().at(0));
  EXPECT_EQ(battle_session().player_killed, 1);
  EXPECT_EQ(companions().size(), 3u);
  EXPECT_FALSE(hud().is_game_ended);

  // One death short of the target, so the next one, a companion's, loses the battle and brings no
  // replacement: 3 companions become 2.
  battle_session().player_killed = battle_session().EnemiesTdm - 1;
  kill_companion(*companions().at(0));
  EXPECT_EQ(battle_session().player_killed, battle_session().EnemiesTdm);
  EXPECT_EQ(companions().size(), 2u);
  EXPECT_TRUE(world().log().contains("  ----------------   LevelFailed   --------------------"));
  EXPECT_TRUE(hud().is_game_ended);
  EXPECT_FALSE(hud().game_status);
  EXPECT_TRUE(manager().GameEndedStopShooting);
  for (zx::Object* e : living_enemies()) EXPECT_FALSE(e->get_component<AI>()->IsAllowToAttack);
}

TEST_F(BattleFlowTdm, ThePlayersDeathThatMakesFortyLosesWithoutARespawn) {
  start_tdm();
  battle_session().player_killed = battle_session().EnemiesTdm - 1;
  living_enemies().at(0)->get_component<AI>()->AmAttacking = true;
  player().Die();
  // Twenty-five frames outlast the replay, so the death has been counted by now.
  step(25);
  EXPECT_EQ(battle_session().player_killed, battle_session().EnemiesTdm);
  EXPECT_TRUE(hud().is_game_ended);
  EXPECT_FALSE(hud().game_status);
  // Longer than the usual 2 s wait for a respawn, so a player still dead here is not coming back.
  step_seconds(3.f);
  EXPECT_TRUE(player().dead());
}

}  // namespace
}  // namespace battle_flow
