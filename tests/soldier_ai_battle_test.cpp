// Hunting soldiers of the real battle scene against a player who stands still: held back
// behind the start panel and while paused, blind in their first second, then they find the
// player on the navigation mesh, see him and shoot.

#include <gtest/gtest.h>

#include <algorithm>

#include "battle_flow_fixture.h"
#include "enemies/AI.h"
#include "enemies/NPCAttack.h"

namespace battle_flow {
namespace {

class SoldiersInBattle : public BattleFlow {
 protected:
  int shots_fired() {
    int shots = 0;
    for (zx::Object* e : living_enemies())
      if (NPCAttack* gun = e->get_component_in_children<NPCAttack>()) shots += gun->shotsFired;
    return shots;
  }
  float nearest_enemy() {
    float best = 1e9f;
    for (zx::Object* e : living_enemies())
      best =
          std::min(best, glm::distance(e->transform().position(), player().transform().position()));
    return best;
  }
};

TEST_F(SoldiersInBattle, TheyHoldBackUntilTheStartThenComeSeeAndShootAStandingPlayer) {
  launch();
  ASSERT_FALSE(living_enemies().empty());
  // Behind the start panel the world stands still.
  step_seconds(2.f);
  EXPECT_EQ(shots_fired(), 0);
  press_start();
  // As survival and team deathmatch send them: straight for the player.
  for (zx::Object* e : living_enemies()) e->get_component<AI>()->huntPlayer = true;
  const float start_distance = nearest_enemy();
  const float full = player().hitPoints;

  // Nobody sees anything in his first second.
  step_seconds(0.9f);
  EXPECT_EQ(shots_fired(), 0);
  EXPECT_EQ(player().hitPoints, full);

  // Within half a minute they have closed in, seen the player and hit him.
  bool seen = false;
  for (int i = 0; i < 30 * 60 && player().hitPoints == full; ++i) {
    step();
    for (zx::Object* e : living_enemies())
      if (AI* ai = e->get_component<AI>(); ai && ai->targetVisible) seen = true;
  }
  EXPECT_TRUE(seen);
  EXPECT_GT(shots_fired(), 0);
  EXPECT_LT(player().hitPoints, full);
  EXPECT_LT(nearest_enemy(), start_distance);

  // Paused, they stop shooting.
  tap("HUD/InGame/GamePlay/PauseButton");
  const int shots = shots_fired();
  const float hp = player().hitPoints;
  step_seconds(3.f);
  EXPECT_EQ(shots_fired(), shots);
  EXPECT_EQ(player().hitPoints, hp);
}

}  // namespace
}  // namespace battle_flow
