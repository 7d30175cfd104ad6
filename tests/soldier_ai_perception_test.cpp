// A soldier's sight and hearing in the arena, and the postures that hide the player from the
// closest-target search of its idle routine.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "enemies/NPCAttack.h"
#include "soldier_test_scene.h"

namespace soldier_test {
namespace {

class SoldierPerception : public SoldierScene {
 protected:
  float now() { return static_cast<float>(world().time().time()); }

  // A soldier whose routines are stopped once it has started, so each test drives its
  // sight by hand.
  AI& still_soldier(glm::vec3 position, float yaw) {
    AI& ai = spawn("soldier", position, yaw);
    step(3);
    ai.stop_all_routines();
    ai.spawnTime = now() - 2.f;
    return ai;
  }
  void aim_at_player(AI& ai) {
    ai.target = FPSPlayer::instance->object().ref();
    ai.targetEyeHeight = 0.5f;
  }
};

// The lane z = -25 is clear of every obstacle of the arena from x = -29 to x = 16.
constexpr glm::vec3 kLaneSoldier{-15.f, 0.f, -25.f};
constexpr float kFacingEast = 90.f;

TEST_F(SoldierPerception, SightByRangeAngleAlertAndTime) {
  struct Case {
    std::string name;
    float dx;  // player along the lane; negative is behind the soldier
    bool sprinting = false;
    bool heard = false;
    float hitAgo = 100.f;  // seconds since the soldier was last hit
    float spawnedAgo = 2.f;
    bool seen;
    bool behind = false;
  };
  const Case cases[] = {
      {"in front", 10.f, false, false, 100.f, 2.f, true},
      {"at the edge of the range", 29.f, false, false, 100.f, 2.f, true},
      {"beyond the range", 31.f, false, false, 100.f, 2.f, false},
      {"adjacent, in the first second", 1.5f, false, false, 100.f, 0.5f, false},
      {"behind", -5.f, false, false, 100.f, 2.f, false, true},
      {"behind, sprinting", -5.f, true, false, 100.f, 2.f, true},
      {"behind, heard", -5.f, false, true, 100.f, 2.f, true},
      {"behind, hit 3 s ago", -5.f, false, false, 3.f, 2.f, true},
      {"behind, hit 7 s ago", -5.f, false, false, 7.f, 2.f, false, true},
  };
  FPSPlayer& player = make_player(kLaneSoldier);
  AI& ai = still_soldier(kLaneSoldier, kFacingEast);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    player.transform().set_position(kLaneSoldier + glm::vec3(c.dx, 0.f, 0.f));
    walker_->sprintActive = c.sprinting;
    ai.heardPlayer = c.heard;
    ai.timeout = c.heard ? now() + 6.f : 0.f;
    ai.attackedTime = now() - c.hitAgo;
    ai.spawnTime = now() - c.spawnedAgo;
    ai.targetVisible = false;
    aim_at_player(ai);
    ai.CanSeeTarget();
    EXPECT_EQ(ai.targetVisible, c.seen);
    EXPECT_EQ(ai.playerIsBehind, c.behind);
    if (c.seen) {
      ASSERT_NE(ai.attackHit.collider, nullptr);
      EXPECT_EQ(&ai.attackHit.collider->object(), &player.object());
    }
  }
}

TEST_F(SoldierPerception, AWallBlocksTheViewAndTheGapDoesNot) {
  // The inner wall at z = 5 stands everywhere but between x = -3 and 3.
  struct Case {
    float x;
    bool seen;
  };
  for (const Case c : {Case{20.f, false}, Case{0.f, true}}) {
    SCOPED_TRACE(c.x);
    FPSPlayer& player = make_player({c.x, 0.f, 12.f});
    AI& ai = still_soldier({c.x, 0.f, -5.f}, 0.f);
    aim_at_player(ai);
    ai.CanSeeTarget();
    EXPECT_EQ(ai.targetVisible, c.seen);
    EXPECT_EQ(ai.sightBlocked, !c.seen);
    world().destroy(ai.object());
    world().destroy(player.object());
    FPSPlayer::instance.reset();
    step();
  }
}

TEST_F(SoldierPerception, ShotsAreHeardByRangeSilencerAndTime) {
  struct Case {
    std::string name;
    float distance;
    float firedAgo;
    bool silenced;
    float droppedAgo;
    bool heard;
  };
  const Case cases[] = {
      {"a shot within range", 20.f, 0.5f, false, 10.f, true},
      {"a silenced shot", 20.f, 0.5f, true, 10.f, false},
      {"an old shot", 20.f, 2.5f, false, 10.f, false},
      {"a shot out of earshot", 33.f, 0.5f, false, 10.f, false},
      {"a shot just after dropping to the ground", 20.f, 0.5f, false, 1.f, false},
  };
  // The player stands behind the wall, where he cannot be seen.
  FPSPlayer& player = make_player({20.f, 0.f, 12.f});
  AI& ai = still_soldier({20.f, 0.f, -5.f}, 0.f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    player.transform().set_position({20.f, 0.f, -5.f + c.distance});
    weapon_->lastFireTime = now() - c.firedAgo;
    weapon_->silentShots = c.silenced;
    walker_->lastDropTime = now() - c.droppedAgo;
    ai.heardPlayer = false;
    ai.target.reset();
    ai.timeout = 0.f;
    ai.CanSeeTarget();
    EXPECT_EQ(ai.heardPlayer, c.heard);
    EXPECT_EQ(ai.target == player.object().ref(), c.heard);
    if (c.heard) {
      EXPECT_FLOAT_EQ(ai.timeout, now() + 6.f);
    }
    EXPECT_FALSE(ai.targetVisible);
  }
}

TEST_F(SoldierPerception, AHeardShotKeepsTheSoldierAlertedForSixSeconds) {
  FPSPlayer& player = make_player({20.f, 0.f, 12.f});
  AI& ai = spawn("soldier", {20.f, 0.f, -5.f});
  step(90);
  weapon_->lastFireTime = now();
  step(30);
  ASSERT_TRUE(ai.heardPlayer);
  ASSERT_EQ(ai.target, player.object().ref());
  const float heard_at = ai.timeout - 6.f;
  // The soldier runs to find him: still after him five seconds on.
  while (now() < heard_at + 5.5f) {
    step();
    ASSERT_TRUE(ai.heardPlayer);
    ASSERT_EQ(ai.target, player.object().ref());
  }
  EXPECT_GT(glm::distance(ai.transform().position(), glm::vec3(20.f, 0.f, -5.f)), 1.f)
      << "it went looking";
}

TEST_F(SoldierPerception, CrouchAndProneHideThePlayerFromTheIdleSearch) {
  // Range 30, sneak factor 0.4: a crouching player counts within 12, a prone one within 9.
  struct Case {
    std::string name;
    float distance;
    bool crouched;
    bool prone;
    bool targeted;
  };
  const Case cases[] = {
      {"standing at 20", 20.f, false, false, true},  {"crouching at 11", 11.f, true, false, true},
      {"crouching at 13", 13.f, true, false, false}, {"prone at 8.5", 8.5f, false, true, true},
      {"prone at 10", 10.f, false, true, false},
  };
  // Behind the soldier, so sight alone never finds him.
  const glm::vec3 post{5.f, 0.f, -25.f};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FPSPlayer& player = make_player(post + glm::vec3(c.distance, 0.f, 0.f));
    walker_->crouched = c.crouched;
    walker_->prone = c.prone;
    AI& ai = spawn("soldier", post, -kFacingEast);
    ai.standWatch = true;
    step(120);
    EXPECT_EQ(ai.target == player.object().ref(), c.targeted);
    world().destroy(ai.object());
    world().destroy(player.object());
    FPSPlayer::instance.reset();
    step();
  }
}

TEST_F(SoldierPerception, AFriendDoesNotTrackThePlayerAndHisBodyBlocksItsView) {
  // A companion behind the player, an enemy beyond him on the same line.
  FPSPlayer& player = make_player(kLaneSoldier + glm::vec3(5.f, 0.f, 0.f));
  AI& enemy = still_soldier(kLaneSoldier + glm::vec3(10.f, 0.f, 0.f), -kFacingEast);
  AI& friendly = spawn("companion", kLaneSoldier, kFacingEast);
  step(3);
  friendly.stop_all_routines();
  friendly.spawnTime = now() - 2.f;
  friendly.target = enemy.object().ref();
  friendly.TargetAIComponent = zx::ref_to(enemy);
  friendly.targetEyeHeight = enemy.eyeHeight;
  weapon_->lastFireTime = now();
  friendly.CanSeeTarget();
  EXPECT_FALSE(friendly.heardPlayer) << "a friend does not listen for the player";
  EXPECT_FALSE(friendly.targetVisible);
  EXPECT_TRUE(friendly.sightBlocked);

  player.transform().set_position(kLaneSoldier + glm::vec3(5.f, 0.f, 6.f));
  friendly.CanSeeTarget();
  EXPECT_TRUE(friendly.targetVisible) << "with the player out of the way";
}

}  // namespace
}  // namespace soldier_test
