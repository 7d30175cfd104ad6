// The droids' free movement motor: pace along the movement direction, turning about world up.

#include <gtest/gtest.h>

#include <cmath>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "enemies/rustborn/FreeMovementMotor.h"
#include "platform/anim/animator.h"
#include "platform/core/math.h"
#include "platform/core/world.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"

namespace {

// The rates and expected values in these tests are worked out for this step. A snappiness or
// smoothing of r closes r * 0.02 of the remaining gap per step, so 5 closes a tenth and 50 the
// whole gap at once.
constexpr float kStep = 0.02f;  // one physics step per frame

// Stands in for the droid's behaviour component, which the motor knows only by name.
class StandInAI : public zx::Component {
  ZX_COMPONENT_NAMED(StandInAI, "Rustborn.AI")
};
void StandInAI::describe(zx::Describe<StandInAI>&) {}

class DroidMotor : public ::testing::Test {
 protected:
  void SetUp() override { world.add_service<zx::Physics>(world); }

  // Gravity is off by default and angular drag is zero, so the velocity and spin a test reads back
  // come from the motor alone.
  Rustborn::FreeMovementMotor& droid(bool gravity = false) {
    zx::Object& o = world.create_object("Droid");
    o.add_component<zx::SphereCollider>();
    auto* body = o.add_component<zx::Rigidbody>();
    body->set_use_gravity(gravity);
    body->set_angular_drag(0.f);
    return *o.add_component<Rustborn::FreeMovementMotor>();
  }
  void run(float seconds) {
    // Rounded rather than truncated, so a quotient that lands just under a whole number does not
    // lose a step; 0.1 s must give exactly 5 steps.
    for (int i = 0; i < static_cast<int>(std::lround(seconds / kStep)); ++i) world.step(kStep);
  }
  // Dereferences the body unchecked, so it is for motors made by droid(), not for the bare shell
  // further down.
  static zx::Rigidbody& body(Rustborn::FreeMovementMotor& m) { return *m.Body(); }

  zx::World world;
};

TEST_F(DroidMotor, ReachesWalkingSpeedAlongTheMovementDirectionAndLeavesTheFallToGravity) {
  const struct {
    const char* what;
    bool gravity;
    // At 10 a fifth of the missing pace is made up per step, which leaves next to nothing after 50
    // steps. At 500 the product is 10, which would overshoot further each step unless the share is
    // capped.
    float snappyness;
    // Its length scales the pace: 0.4 of the walking speed of 5 gives 2, and {0, 0.6, 0.8} gives
    // {0, 3, 4}.
    glm::vec3 direction;
    glm::vec3 velocity;  // the vertical part unchecked under gravity
  } cases[] = {
      {"full pace", false, 50, {1, 0, 0}, {5, 0, 0}},
      {"a fraction of it", false, 10, {0, 0, -0.4f}, {0, 0, -2}},
      {"up and ahead without gravity", false, 10, {0, 0.6f, 0.8f}, {0, 3, 4}},
      {"ahead while falling", true, 10, {0.6f, 0, 0.8f}, {3, 0, 4}},
      {"a snappiness beyond one step's worth", false, 500, {-1, 0, 0}, {-5, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto& m = droid(c.gravity);
    ASSERT_EQ(m.object().get_component<Rustborn::IMovementMotor>(), &m);  // as the AI finds it
    m.walkingSnappyness = c.snappyness;
    m.SetMovementDirection(c.direction);
    run(1.f);
    const glm::vec3 v = body(m).velocity();
    EXPECT_NEAR(v.x, c.velocity.x, 0.05f);
    EXPECT_NEAR(v.z, c.velocity.z, 0.05f);
    if (c.gravity)
      EXPECT_LT(v.y, -8.f);  // a second of free fall, not held up by the motor
    else
      EXPECT_NEAR(v.y, c.velocity.y, 0.05f);
    // Every case puts its droid at the origin, so the last one has to go or their spheres would
    // collide.
    world.destroy(m.object());
  }
}

TEST_F(DroidMotor, TurnsAboutWorldUpToFaceTheFacingOrElseTheMovementDirection) {
  const struct {
    const char* what;
    glm::vec3 facing, movement;
    float smoothing;
    glm::vec3 forward;
  } cases[] = {
      {"facing to the right", {1, 0, 0}, {0, 0, 0}, 5, {1, 0, 0}},
      {"facing left while moving ahead", {-1, 0, 0}, {0, 0, 1}, 5, {-1, 0, 0}},
      {"facing up and behind: only the horizontal counts", {0, 5, -1}, {0, 0, 0}, 5, {0, 0, -1}},
      {"along the movement", {0, 0, 0}, {0.7f, 0, -0.7f}, 5, {0.7071f, 0, -0.7071f}},
      {"a smoothing beyond one step's worth", {1, 0, 0}, {0, 0, 0}, 400, {1, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto& m = droid();
    // With no walking speed the movement direction can still steer the turn, but the droid stays
    // where it is.
    m.walkingSpeed = 0.f;
    m.turningSmoothing = c.smoothing;
    m.SetFacingDirection(c.facing);
    m.SetMovementDirection(c.movement);
    // 150 steps at a smoothing of 5 leave 0.9^150 of the angle, far below the tolerance even for
    // the half turn.
    run(3.f);
    const glm::vec3 f = m.transform().forward();
    EXPECT_NEAR(f.x, c.forward.x, 0.02f);
    EXPECT_NEAR(f.y, 0.f, 1e-3f);
    EXPECT_NEAR(f.z, c.forward.z, 0.02f);
    world.destroy(m.object());
  }
}

TEST_F(DroidMotor, SpinsInRadiansPerSecondAndStopsWithNoDirection) {
  auto& m = droid();
  m.turningSmoothing = 2.f;
  m.SetFacingDirection({1, 0, 0});  // a quarter turn to the right
  world.step(kStep);
  // A quarter turn to go is pi/2 radians: 2 × pi/2 per second, before the step used some.
  EXPECT_NEAR(body(m).angular_velocity().y, glm::half_pi<float>() * 2.f, 0.01f);
  // Pi radians per second for 0.02 s is about 3.6 degrees.
  EXPECT_NEAR(Rustborn::AngleAroundUp(zx::kForward, m.transform().forward()),
              glm::degrees(glm::half_pi<float>() * 2.f * kStep), 0.05f);
  // From 3.6 degrees right of ahead, the left is about 94 degrees the other way, so the spin
  // changes sign.
  m.SetFacingDirection({-1, 0, 0});
  world.step(kStep);
  EXPECT_LT(body(m).angular_velocity().y, 0.f);

  // The x and z parts are there to show that the whole spin is cleared, not just the part about
  // up.
  body(m).set_angular_velocity({0.5f, 3, 0.5f});
  m.SetFacingDirection({0, 0, 0});
  world.step(kStep);
  EXPECT_EQ(body(m).angular_velocity(), glm::vec3(0.f));
}

TEST_F(DroidMotor, StopOnTurningHoldsThePaceWhileSpinningFast) {
  float during[2], after[2];
  for (bool stop : {false, true}) {
    auto& m = droid();
    m.walkingSnappyness = 5.f;  // a tenth of the missing pace per step
    m.turningSmoothing = 5.f;   // a quarter turn starts at 7.9 rad/s
    m.stopOnTurning = stop;
    m.SetMovementDirection({0, 0, 1});
    m.SetFacingDirection({1, 0, 0});
    // Five steps. The spin shrinks by a tenth per step from 7.9 rad/s and is still above 5 at the
    // end, so the hold at 3 rad/s has not been released.
    run(0.1f);
    during[stop] = glm::length(body(m).velocity());
    run(2.f);  // the turn has slowed below 3 rad/s
    after[stop] = glm::length(body(m).velocity());
    world.destroy(m.object());
  }
  // Five steps that each close a tenth of the gap reach 5 * (1 - 0.59), about 2.05.
  EXPECT_NEAR(during[false], 5.f * (1.f - std::pow(0.9f, 5.f)), 0.05f);
  // Only the first step pushed: the spin had not begun yet.
  EXPECT_NEAR(during[true], 0.5f, 0.05f);
  EXPECT_NEAR(after[false], 5.f, 0.05f);
  EXPECT_NEAR(after[true], 5.f, 0.05f);
}

TEST_F(DroidMotor, WithoutABodyTheMotorDoesNothing) {
  zx::Object& o = world.create_object("Shell");
  auto* m = o.add_component<Rustborn::FreeMovementMotor>();
  m->SetMovementDirection({1, 0, 0});
  run(0.2f);
  EXPECT_FALSE(m->IsReady());
  EXPECT_EQ(o.transform().position(), glm::vec3(0.f));
  // A body added later must be picked up, so the motor may not settle for good on having found
  // none.
  o.add_component<zx::Rigidbody>()->set_use_gravity(false);
  EXPECT_TRUE(m->IsReady());
  run(0.2f);
  EXPECT_GT(o.transform().position().x, 0.5f);
}

TEST_F(DroidMotor, FindsTheDroidsAIAndAnimatorBelowItsRoot) {
  auto& m = droid();
  // Asked before the child exists, so the later lookups also prove that an empty answer is not
  // kept.
  EXPECT_EQ(m.GetAI(), nullptr);
  EXPECT_EQ(m.GetAnimator(), nullptr);
  zx::Object& brain = world.create_object("AI", &m.transform());
  auto* ai = brain.add_component<StandInAI>();
  auto* animator = brain.add_component<zx::Animator>();
  EXPECT_EQ(m.GetAI(), ai);
  EXPECT_EQ(m.GetAnimator(), animator);
  world.destroy(brain);
  // The step lets the destruction finish; after it both lookups must come back empty rather than
  // return pointers to the removed parts.
  world.step(kStep);
  EXPECT_EQ(m.GetAI(), nullptr);
  EXPECT_EQ(m.GetAnimator(), nullptr);
}

}  // namespace
