// The soldier registry's target search and the kit spawner, with real soldiers in the arena.

#include <gtest/gtest.h>

#include <vector>

#include "enemies/NPCSpawner.h"
#include "soldier_test_scene.h"

namespace soldier_test {
namespace {

using Registry = SoldierScene;

// A posture is turned into the walker's two flags for a case; standing leaves both of them false.
enum class Posture { Standing, Crouched, Prone };

// Each row builds one searcher, places the player and any other soldiers at chosen distances, runs
// a single search and compares the chosen target. No frame passes between the setup and the
// search, so nobody has moved and the distances are those of the table.
TEST_F(Registry, FindClosestTargetFollowsFactionsRangesAndPostures) {
  struct Other {
    int faction;
    float dist;
  };
  // One row of the table. The faction, heard and hunts fields describe the searcher, while the
  // posture and distance describe the player.
  struct Case {
    const char* name;
    int faction;
    bool heard;
    bool hunts;
    Posture posture;
    float playerDist;
    std::vector<Other> others;
    int expect;  // -1 the player, -2 nothing, else the index into `others`
  };
  constexpr int kPlayer = -1, kNothing = -2;
  // The rows sit on both sides of these limits: 20 and 31 for standing, 11 and 13 for crouched, 8
  // and 10 for prone. A player who was heard is found at 20 even when crouched, so hearing lifts
  // the sneak limit.
  const float R = 30.f;  // sneakRangeMod 0.4: crouched 12, prone 9
  // The rows at equal distance fix the tie rules: at 10 against 10 a soldier beats the player, and
  // at 7 against 7 the soldier registered first is kept. Rows with the player at 40 take him out
  // of the contest, so that soldiers are compared only with each other.
  const std::vector<Case> cases = {
      {"a standing player in range", 2, false, false, Posture::Standing, 20, {}, kPlayer},
      {"a player out of range", 2, false, false, Posture::Standing, 31, {}, kNothing},
      {"a crouching player beyond the sneak range",
       2,
       false,
       false,
       Posture::Crouched,
       13,
       {},
       kNothing},
      {"a crouching player inside it", 2, false, false, Posture::Crouched, 11, {}, kPlayer},
      {"a prone player beyond his shorter range",
       2,
       false,
       false,
       Posture::Prone,
       10,
       {},
       kNothing},
      {"a prone player inside it", 2, false, false, Posture::Prone, 8, {}, kPlayer},
      {"a crouching player who was heard", 2, true, false, Posture::Crouched, 20, {}, kPlayer},
      {"companions never pick the player", 1, false, false, Posture::Standing, 5, {}, kNothing},
      {"unless they hunt him", 1, false, true, Posture::Standing, 5, {}, kPlayer},
      {"a hunter goes for the player past a nearer soldier",
       2,
       false,
       true,
       Posture::Standing,
       20,
       {{1, 5}},
       kPlayer},
      {"a nearer hostile soldier wins", 2, false, false, Posture::Standing, 10, {{1, 8}}, 0},
      {"a hostile soldier at the player's distance wins",
       2,
       false,
       false,
       Posture::Standing,
       10,
       {{1, 10}},
       0},
      {"a nearer player wins", 2, false, false, Posture::Standing, 5, {{1, 8}}, kPlayer},
      {"the own side is no target", 2, false, false, Posture::Standing, 40, {{2, 5}}, kNothing},
      {"companions attack the enemy side", 1, false, false, Posture::Standing, 5, {{2, 9}}, 0},
      {"companions attack faction 3", 1, false, false, Posture::Standing, 40, {{1, 3}, {3, 9}}, 1},
      {"faction 3 attacks all but its own",
       3,
       false,
       false,
       Posture::Standing,
       40,
       {{3, 3}, {2, 6}},
       1},
      {"other factions attack nobody",
       4,
       false,
       false,
       Posture::Standing,
       40,
       {{1, 3}, {3, 4}},
       kNothing},
      {"a tie keeps the earlier soldier",
       2,
       false,
       false,
       Posture::Standing,
       40,
       {{1, 7}, {1, 7}},
       0},
      {"the nearest of several",
       2,
       false,
       false,
       Posture::Standing,
       40,
       {{1, 9}, {3, 4}, {1, 6}},
       1},
      {"a soldier out of range", 2, false, false, Posture::Standing, 40, {{1, 31}}, kNothing},
  };
  // One player serves the whole table; each case moves him and sets his posture anew.
  FPSPlayer& player = make_player({0.f, 0.f, 0.f});
  // Open ground of the arena's south-west, clear of the crate and the ramp.
  const glm::vec3 me{-20.f, 0.f, -20.f};
  // Unit length, so multiplying it by playerDist gives exactly that distance. The diagonal leads
  // towards the middle of the arena: at 40 the player stands near (8.3, 0, 8.3).
  const glm::vec3 towardPlayer = glm::normalize(glm::vec3(1.f, 0.f, 1.f));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting from an empty list puts the searcher first and the others after it in table order,
    // which the tie rule depends on.
    registry_->Npcs.clear();
    // Faction 1 uses the companion template and the rest use the soldier one. The faction number
    // is then set by hand, so factions 3 and 4 need no template of their own.
    AI& s = spawn(c.faction == 1 ? "companion" : "soldier", me);
    s.factionNum = c.faction;
    s.heardPlayer = c.heard;
    s.huntPlayer = c.hunts;
    walker_->crouched = c.posture == Posture::Crouched;
    walker_->prone = c.posture == Posture::Prone;
    player.transform().set_position(me + c.playerDist * towardPlayer);
    std::vector<AI*> others;
    for (size_t i = 0; i < c.others.size(); ++i) {
      // Spread round the searcher along directions that keep equal distances equal.
      const glm::vec3 dirs[] = {{1.f, 0.f, 0.f}, {0.f, 0.f, 1.f}, {0.6f, 0.f, 0.8f}};
      // The three directions have length 1 (0.6² + 0.8² = 1). Two soldiers at 7 stand at +7 on x
      // and +7 on z, so their distances from the searcher are equal and the tie is a real one.
      const glm::vec3 at = me + c.others[i].dist * dirs[i % 3];
      AI& n = spawn("soldier", at);
      n.factionNum = c.others[i].faction;
      // Different heights, 1.5, 1.6 and 1.7, let the copied eye height show which soldier was
      // picked.
      n.eyeHeight = 1.5f + 0.1f * static_cast<float>(i);
      others.push_back(&n);
    }
    // A value no real target has, so a search that finds nothing can be seen to leave the field
    // alone.
    s.targetEyeHeight = -1.f;
    registry_->FindClosestTarget(s.object().ref(), zx::ref_to(s), me, R, c.faction);
    if (c.expect == kNothing) {
      EXPECT_FALSE(s.target);
      EXPECT_FLOAT_EQ(s.targetEyeHeight, -1.f);
    } else if (c.expect == kPlayer) {
      EXPECT_EQ(s.target.get(), &player.object());
      // The same eye height is expected for the player in any posture.
      EXPECT_FLOAT_EQ(s.targetEyeHeight, 0.5f);
      // The player has no AI component, so the reference to the target's AI has to stay empty.
      EXPECT_FALSE(s.TargetAIComponent);
    } else {
      AI& n = *others[c.expect];
      EXPECT_EQ(s.target.get(), &n.object());
      EXPECT_EQ(s.TargetAIComponent.get(), &n);
      EXPECT_FLOAT_EQ(s.targetEyeHeight, n.eyeHeight);
      // The remembered position is the target's eyes, not its feet.
      const glm::vec3 eye = n.transform().position() + glm::vec3(0.f, n.eyeHeight, 0.f);
      EXPECT_LT(glm::distance(s.lastVisibleTargetPosition, eye), 1e-4f);
    }
    world().destroy(s.object());
    for (AI* n : others) world().destroy(n->object());
    // The step lets the destroyed soldiers go before the next case is set up on the same ground.
    step();
  }
}

TEST_F(Registry, RegistersOnceAndUnregistersEveryEntry) {
  AI& a = spawn("soldier", {0.f, 0.f, 0.f});
  AI& b = spawn("soldier", {2.f, 0.f, 0.f});
  // spawn has already registered this soldier, so a second call must leave the list at two
  // entries.
  registry_->RegisterNPC(zx::ref_to(a));
  EXPECT_EQ(registry_->Npcs.size(), 2u);
  registry_->Npcs.push_back(zx::ref_to(a));  // a stale double, as a careless caller leaves it
  // Both entries for the first soldier have to go. Removing just the first match would leave two
  // entries here, one of them for a soldier that had signed off.
  registry_->UnregisterNPC(zx::ref_to(a));
  ASSERT_EQ(registry_->Npcs.size(), 1u);
  EXPECT_EQ(registry_->Npcs[0].get(), &b);
}

TEST_F(Registry, ASpawnedSoldierIsRegisteredAndLeavesItsSpawnerWhenItDies) {
  zx::Object& o = world().create_object("Spawner");
  o.transform().set_position({-5.f, 0.f, -5.f});
  auto* spawner = o.add_component<NPCSpawner>();
  spawner->NPCPrefab = zx::TemplateRef{"soldier"};
  spawner->maxSpawned = 2;
  // The spawner does its own wiring here, without the fixture's spawn, so the registry reference
  // and the two list entries checked below come from SpawnNPC itself.
  zx::Ref<AI> first = spawner->SpawnNPC();
  zx::Ref<AI> second = spawner->SpawnNPC();
  ASSERT_TRUE(first);
  ASSERT_TRUE(second);
  // With maxSpawned at 2 and two soldiers alive, the third request gives an empty reference.
  EXPECT_FALSE(spawner->SpawnNPC()) << "full";
  EXPECT_TRUE(first->spawned);
  EXPECT_EQ(first->NPCSpawnerComponent.get(), spawner);
  EXPECT_EQ(first->NPCRegistryComponent.get(), registry_);
  EXPECT_EQ(registry_->Npcs.size(), 2u);

  health(*first).ApplyDamage(60.f, {0.f, 0.f, 1.f}, {}, {}, false, false);
  // No step follows the killing hit, so the spawner's count and the registry have to drop from 2
  // to 1 within ApplyDamage itself.
  EXPECT_EQ(spawner->LivingCount(), 1);
  EXPECT_EQ(registry_->Npcs.size(), 1u);
  EXPECT_TRUE(spawner->SpawnNPC()) << "room for one more";
}

}  // namespace
}  // namespace soldier_test
