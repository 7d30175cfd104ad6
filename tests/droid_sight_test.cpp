// The droids' cone test and their sight and hearing of the player.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>

#include "app/engine.h"
#include "app/registration.h"
#include "battle/GameManager.h"
#include "enemies/rustborn/AISight.h"
#include "enemies/rustborn/Sight.h"
#include "platform/core/math.h"
#include "platform/core/world.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/scene_manager.h"
#include "player/FPSPlayer.h"
#include "player/WeaponBehavior.h"
#include "tests/game_test_support.h"

namespace {

namespace fs = std::filesystem;

// Checks when a droid notices the player, first through the cone function on plain bounds and then
// through the AISight component in a running engine with the arena loaded. The component keeps
// what it senses in fields, which a world step or a direct Sense() call refreshes, so a test moves
// the player or the droid first, refreshes, and then reads. The later tests add the directions to
// the player, the choice between two tagged objects, and hearing, which depends on the time and
// loudness of the last shot.
TEST(DroidSightCone, PassesInsideTheRangesAndTheConeOrByTheTopOrBottomOfTallBounds) {
  zx::World world;
  zx::Transform& eye = world.create_object("Eye").transform();
  const auto box = [](glm::vec3 min, glm::vec3 max) { return zx::Bounds{min, max}; };
  // A cube only 0.2 wide, so these cases turn on where the point lies and not on the height of the
  // bounds.
  const auto at = [](glm::vec3 p) { return zx::Bounds{p - 0.1f, p + 0.1f}; };
  const struct {
    const char* what;
    float yaw;  // of the eye, degrees
    // For tall bounds the top or bottom can count in place of the centre. With y from -9.5 to -0.5
    // at 5 ahead, the centre is 45 degrees down and outside a half angle of 30, but the top is
    // less than 6 degrees down and passes.
    zx::Bounds bounds;
    // The full angle, compared by its half and without the edge: a point at {5, 0, 5} is 45
    // degrees off the axis, so 90 fails and 91 passes. Directly behind is 180 degrees, which is
    // why the all-round case needs 361.
    float fov;
    bool visible;
  } cases[] = {
      {"ahead", 0, at({0, 0, 5}), 60, true},
      {"beyond the far end", 0, at({0, 0, 10.5f}), 60, false},
      {"at the far end", 0, at({0, 0, 10}), 60, true},
      {"inside the near end", 0, at({0, 0, 0.5f}), 60, false},
      {"at the near end", 0, at({0, 0, 1}), 60, true},
      {"inside the cone, off the axis", 0, at({2, 0, 5}), 60, true},
      {"outside the cone", 0, at({5, 0, 5}), 60, false},
      {"on the cone's edge", 0, at({5, 0, 5}), 90, false},
      {"just inside a wider cone", 0, at({5, 0, 5}), 91, true},
      {"behind", 0, at({0, 0, -5}), 60, false},
      {"behind, with an all-round cone", 0, at({0, 0, -5}), 361, true},
      {"tall, centre below the cone, top in it", 0, box({-1, -9.5f, 4}, {1, -0.5f, 6}), 60, true},
      {"tall, centre above the cone, bottom in it", 0, box({-1, 0.5f, 4}, {1, 9.5f, 6}), 60, true},
      {"tall, wholly above the cone", 0, box({-1, 3, 4}, {1, 9, 6}), 60, false},
      {"tall, beside the cone", 0, box({4, -9, 4}, {6, 9, 6}), 60, false},
      {"ahead of an eye turned right", 90, at({5, 0, 0}), 60, true},
      {"the old forward of an eye turned right", 90, at({0, 0, 5}), 60, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    eye.set_rotation(zx::from_euler({0, c.yaw, 0}));
    // The near end 1 and the far end 10 both count as inside, as the cases exactly at those
    // distances show.
    EXPECT_EQ(Rustborn::IsVisible(eye, c.bounds, c.fov, 1.f, 10.f), c.visible);
  }
}

TEST(DroidSightCone, MeasuresTopAndBottomFromTheEyesHeight) {
  zx::World world;
  zx::Transform& eye = world.create_object("Eye").transform();
  eye.set_position({0, 4, 0});
  // Centre 4 below the eye at 5 ahead (39 degrees down); the top is level with the eye.
  const zx::Bounds bounds{{-1, -4, 4}, {1, 4, 6}};
  EXPECT_TRUE(Rustborn::IsVisible(eye, bounds, 60.f, 0.f, 10.f));
  eye.set_position({0, 9, 0});
  // From a height of 9 the top is 5 below the eye at 5 ahead, 45 degrees down, and the centre lies
  // steeper still, so both are outside the half angle of 30.
  EXPECT_FALSE(Rustborn::IsVisible(eye, bounds, 60.f, 0.f, 10.f));
}

// The test arena: the inner wall at z = 5 runs from x = -29 to 29 with a gap at -3..3, 3 high.
class DroidSight : public ::testing::Test {
 protected:
  void SetUp() override {
    zx::register_all_components();
    zx::test::reset_game_session();
    zx::EngineOptions o;
    // The profile lives in the test's own temporary folder, so no saved state passes from one test
    // to the next.
    o.profile_path = dir_ / "profile.db";
    engine_ = std::make_unique<zx::Engine>(o);
    ASSERT_TRUE(engine_->scenes().load_now("arena"));
    engine_->world().step(1.f / 60);
  }
  void TearDown() override {
    engine_.reset();
    zx::test::reset_game_session();
  }
  zx::World& world() { return engine_->world(); }

  // A robot of 2 units standing on the ground at (x, z).
  zx::Object& player(glm::vec3 feet, const char* name = "Player") {
    zx::Object& o = world().create_object(name);
    o.set_tag("Player");
    // The object's origin is the middle of the capsule, one unit above the feet.
    o.transform().set_position(feet + glm::vec3(0, 1, 0));
    auto* body = o.add_component<zx::Rigidbody>();
    // Without gravity the player stays at the height a test gives him while the world steps.
    body->set_use_gravity(false);
    o.add_component<zx::CapsuleCollider>()->set_radius(0.4f);
    return o;
  }
  Rustborn::AISight& droid(glm::vec3 eye, float yaw = 0.f) {
    zx::Object& o = world().create_object("Droid");
    o.transform().set_position(eye);
    o.transform().set_rotation(zx::from_euler({0, yaw, 0}));
    return *o.add_component<Rustborn::AISight>();
  }

  // Declared before the engine, so it is destroyed after it and the folder outlasts the engine
  // that keeps its profile there.
  zx::test::TempFolder dir_{"droid_sight_"};
  std::unique_ptr<zx::Engine> engine_;
};

TEST_F(DroidSight, SeesThePlayerInTheOpenAndThroughTheGapButNotThroughTheWallOrOutOfRange) {
  zx::Object& p = player({0, 0, 0});
  Rustborn::AISight& sight = droid({10, 1.5f, 0});
  sight.rangeMax = 12.f;
  sight.FOV = 120.f;
  world().step(1.f / 60);
  ASSERT_EQ(sight.player.get(), &p);
  ASSERT_EQ(sight.playerCollider.get(), p.get_component<zx::CapsuleCollider>());
  // The eye looks along +z with a half angle of 60 and a range of 12. Behind the walls the player
  // is 10 straight ahead, so only the wall hides him. Through the gap he is 10 away and seen, but
  // 13 away from an eye at z = -3.
  const struct {
    const char* what;
    glm::vec3 eye, feet;
    bool visible;
  } cases[] = {
      {"in the open, same side of the wall", {10, 1.5f, 0}, {8, 0, 4}, true},
      {"behind the east wall", {10, 1.5f, 0}, {10, 0, 10}, false},
      {"behind the west wall", {-10, 1.5f, 0}, {-10, 0, 10}, false},
      {"through the gap", {0, 1.5f, 0}, {0, 0, 10}, true},
      {"through the gap, out of range", {0, 1.5f, -3}, {0, 0, 10}, false},
      {"behind the eye", {0, 1.5f, 0}, {0, 0, -6}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    sight.transform().set_position(c.eye);
    p.transform().set_position(c.feet + glm::vec3(0, 1, 0));
    world().step(1.f / 60);
    EXPECT_EQ(sight.playerVisible, c.visible);
    EXPECT_EQ(sight.CanSeePlayer(), c.visible);
  }
}

TEST_F(DroidSight, ADroidDoesNotSeeThroughAnotherSolidButDoesThroughATrigger) {
  zx::Object& p = player({0, 0, 4});
  // Both stand on the near side of the arena's wall, 8 apart, with the screen halfway between
  // them, so the screen alone decides.
  Rustborn::AISight& sight = droid({0, 1.5f, -4});
  zx::Object& screen = world().create_object("Screen");
  screen.transform().set_position({0, 1, 0});
  auto* box = screen.add_component<zx::BoxCollider>();
  box->set_size({4, 4, 0.2f});
  for (bool trigger : {false, true}) {
    SCOPED_TRACE(trigger ? "trigger" : "solid");
    box->set_trigger(trigger);
    world().step(1.f / 60);
    EXPECT_EQ(sight.playerVisible, trigger);
  }
  screen.set_active(false);
  // Senses at once, without a step, so the change comes from the screen being gone and nothing
  // else has moved.
  sight.Sense();
  EXPECT_TRUE(sight.playerVisible);
  EXPECT_EQ(sight.player.get(), &p);
}

TEST_F(DroidSight, PlayerDirectionsAndVelocityFromTheEye) {
  zx::Object& p = player({3, 0, 4});
  Rustborn::AISight& sight = droid({0, 1.5f, 0});
  world().step(1.f / 60);
  // Set after the step, so the velocity has not yet moved the player and the positions below stay
  // exact.
  p.get_component<zx::Rigidbody>()->set_velocity({2, 0, -1});

  // The capsule's centre is at (3, 1, 4): 0.5 below the eye, 5 away across the ground.
  const glm::vec3 expected[] = {
      sight.playerDirection(),
      {3, -0.5f, 4},  //
      sight.playerDirectionHorizontal(),
      {3, 0, 4},  //
      sight.GetPlayerNearestDirection(0.5f),
      {2.7f, -0.5f, 3.6f},  // 0.5 short along (0.6, 0.8)
      sight.GetPlayerNearestDirection(0.f),
      {3, -0.5f, 4},  //
      sight.playerVelocity(),
      {2, 0, -1},
  };
  // Entries come in pairs, the measured vector and then the wanted one, hence the step of two. The
  // i / 2 printed on failure is the index of the pair: 2 is the call that stops 0.5 short.
  for (size_t i = 0; i < std::size(expected); i += 2)
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(expected[i][k], expected[i + 1][k], 1e-4f) << i / 2;

  // Straight below the eye there is no horizontal way to stop short.
  p.transform().set_position({0, -3, 0});
  // The horizontal distance is 0 here, and dividing by it to get a direction would give values
  // that are not finite.
  const glm::vec3 under = sight.GetPlayerNearestDirection(0.5f);
  for (int k = 0; k < 3; ++k) EXPECT_TRUE(std::isfinite(under[k]));
  // The player's centre is at -3 and the eye at 1.5, so the height difference of -4.5 must
  // survive.
  EXPECT_NEAR(under.y, -4.5f, 1e-4f);
}

TEST_F(DroidSight, FindsThePlayerCharacterBeforeATaggedStandIn) {
  // The decoy has the same tag, is just as far from the droid and is created first, so only the
  // FPSPlayer component tells the two apart.
  player({-5, 0, 0}, "Decoy");
  zx::Object& real = player({5, 0, 0});
  auto* core = real.add_component<FPSPlayer>();
  Rustborn::AISight& sight = droid({0, 1.5f, 0});
  world().step(1.f / 60);
  EXPECT_EQ(sight.player.get(), &real);
  EXPECT_EQ(sight.playerHealth.get(), core);
  EXPECT_EQ(sight.playerRigidbody.get(), real.get_component<zx::Rigidbody>());
}

TEST_F(DroidSight, HearsAnUnsilencedShotNearbyAndRemembersWhereThePlayerWas) {
  zx::Object& p = player({8, 0, 3});
  auto* core = p.add_component<FPSPlayer>();
  auto* gun = p.add_component<WeaponBehavior>();
  // The droid has no link to the gun of its own; this reference ties the gun to the player it
  // listens for.
  core->WeaponBehaviorComponent = zx::ref_to(*gun);
  Rustborn::AISight& sight = droid({10, 1.5f, 0});
  sight.hearingRange = 10.f;
  sight.hearingTime = 1.f;
  world().step(1.f / 60);
  ASSERT_TRUE(sight.playerVisible);
  EXPECT_FALSE(sight.playerHeard);  // has not fired yet
  const glm::vec3 seenAt = p.transform().position();
  EXPECT_EQ(sight.targetPosition, seenAt);
  EXPECT_EQ(sight.lastTargetPosition, seenAt);

  // Behind the east wall from here on: only a shot can give the player away.
  const struct {
    const char* what;
    // From the eye at {10, 1.5, 0}, feet at {12, 0, 8} are a little over 8 away and within the
    // hearing range of 10, while {10, 0, 12} is 12 away.
    glm::vec3 feet;
    float secondsSinceShot;
    bool silent;
    bool heard;
  } cases[] = {
      {"a shot just now", {12, 0, 8}, 0.f, false, true},
      {"a shot a moment ago", {12, 0, 8}, 0.9f, false, true},
      {"a shot long ago", {12, 0, 8}, 1.5f, false, false},
      {"a silenced shot", {12, 0, 8}, 0.f, true, false},
      {"a shot out of earshot", {10, 0, 12}, 0.f, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    p.transform().set_position(c.feet + glm::vec3(0, 1, 0));
    gun->silentShots = c.silent;
    // Dates the shot back instead of letting time pass, so nothing else in the world changes
    // between cases. The value may be negative this early on the clock, which is fine because only
    // the difference matters.
    gun->lastFireTime = static_cast<float>(world().time().time() - c.secondsSinceShot);
    // Zeroed so that the check below can tell a position written by hearing from one left over
    // from an earlier case.
    sight.targetPosition = glm::vec3(0.f);
    sight.Sense();
    EXPECT_FALSE(sight.playerVisible);
    EXPECT_EQ(sight.CanHearPlayer(), c.heard);
    EXPECT_EQ(sight.targetPosition, c.heard ? p.transform().position() : glm::vec3(0.f));
    // Hearing updates targetPosition alone; this one keeps the place where the player was last
    // seen.
    EXPECT_EQ(sight.lastTargetPosition, seenAt);
  }
}

}  // namespace
