/*
 * Drives rigid bodies, colliders and joints through fixed steps and compares their poses and
 * velocities with values worked out by hand. A test makes a World, adds the Physics service,
 * places objects with the helpers below and then calls step. The arena tests load the shipped
 * scene instead and measure it with rays. Gravity is switched off where a test needs a pure
 * response to a push, and several checks read a velocity without a step to show that the change is
 * immediate.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/cone_twist_joint.h"
#include "platform/physics/hinge_joint.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_registration.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"
#include "platform/render/render_registration.h"
#include "platform/scene/scene_manager.h"
#include "tests/test_components.h"

namespace zx::test {
namespace {

// 50 steps make one second; the distances and speeds expected below count on it.
constexpr float kStep = 0.02f;

void steps(World& w, int n) {
  for (int i = 0; i < n; ++i) w.step(kStep);
}

// The world owns the result, and needs its Physics service already. The object is placed and given
// its box before the Rigidbody is added.
Rigidbody& body(World& w, const std::string& name, const glm::vec3& position,
                const glm::vec3& size = {1, 1, 1}) {
  Object& o = w.create_object(name);
  o.transform().set_position(position);
  o.add_component<BoxCollider>()->set_size(size);
  return *o.add_component<Rigidbody>();
}

// The box is 1 m thick, so its centre goes half a metre below the wanted top.
void ground(World& w, float top = 0.f) {
  Object& g = w.create_object("Ground");
  g.transform().set_position({0, top - 0.5f, 0});
  g.add_component<BoxCollider>()->set_size({40, 1, 40});
}

// The arena as the game ships it, with a physics world.
class ArenaWorld {
 public:
  explicit ArenaWorld(uint64_t seed = 1) : world(seed) {
    register_physics_components(registry());
    register_render_components(registry());
    world.set_scenes(std::make_unique<SceneManager>(world, ZORVEX_SOURCE_CONTENT));
    physics = &world.add_service<Physics>(world, ZORVEX_SOURCE_CONTENT);
    // EXPECT rather than ASSERT, since the latter returns from the function and cannot be used in
    // a constructor.
    EXPECT_TRUE(world.scenes().load_now("arena"));
  }
  World world;
  Physics* physics = nullptr;
};

TEST(PhysicsBodies, DroppedBodyComesToRestOnTheArenaGround) {
  ArenaWorld arena;
  // The arena must load without a single log line. The first line is read for the message only
  // when there is one.
  ASSERT_TRUE(arena.world.log().lines().empty()) << arena.world.log().lines().front().text;
  Rigidbody& crate = body(arena.world, "Crate", {3, 4, -3});
  crate.object().transform().set_euler_angles({20, 30, 10});
  steps(arena.world, 200);
  const Transform& t = crate.transform();
  EXPECT_NEAR(t.position().x, 3.f, 0.5f);
  // Half the height of a 1 m cube lying flat on ground at y = 0.
  EXPECT_NEAR(t.position().y, 0.5f, 0.02f);
  EXPECT_NEAR(t.position().z, -3.f, 0.5f);
  // Flat on a face: one of its axes points straight up or down.
  const glm::vec3 up = t.rotation() * glm::vec3(0, 1, 0), right = t.right(), fwd = t.forward();
  // The crate may come to rest on any face, so the largest vertical part of the three axes counts.
  // Lying on its side it would be right.y that is 1 or -1.
  EXPECT_NEAR(std::max({std::fabs(up.y), std::fabs(right.y), std::fabs(fwd.y)}), 1.f, 1e-3f);
  EXPECT_LT(glm::length(crate.velocity()), 0.05f);
  EXPECT_TRUE(crate.is_sleeping());
}

TEST(PhysicsBodies, ArenaRampLeadsFromTheGroundToThePlatform) {
  ArenaWorld arena;
  // Height of the first surface below y = 10. A miss gives -100, which fails every expected height
  // instead of reading an empty hit.
  auto height = [&](float x, float z) {
    auto hit = arena.physics->raycast({x, 10, z}, {0, -1, 0});
    return hit ? 10.f - hit->distance : -100.f;
  };
  EXPECT_NEAR(height(0, 0), 0.f, 1e-3f);
  // The three ramp points lie on one line, 0.25 m up for each metre along x: 0.05 at 8.2, 1 at 12
  // and 1.95 at 15.8. That puts the foot at x = 8 and the top at x = 16, level with the platform.
  EXPECT_NEAR(height(8.2f, -20), 0.05f, 0.01f);
  EXPECT_NEAR(height(12, -20), 1.f, 0.01f);
  EXPECT_NEAR(height(15.8f, -20), 1.95f, 0.01f);
  EXPECT_NEAR(height(20, -20), 2.f, 1e-3f);
  EXPECT_NEAR(height(-10, 5), 3.f, 1e-3f);  // the inner wall...
  EXPECT_NEAR(height(2, 5), 0.f, 1e-3f);    // ...and its gap
  EXPECT_NEAR(height(-29.5f, 0), 3.f, 1e-3f);
}

TEST(PhysicsBodies, SameStepsGiveTheSamePoses) {
  auto run = [] {
    ArenaWorld arena(7);
    std::vector<Rigidbody*> pile;
    for (int i = 0; i < 12; ++i) {
      // Small offsets make the stack topple: body 4 starts at x = 0.3, y = 5.4, z = -12. The
      // result then hangs on many contacts, where any difference in order would show.
      Rigidbody& b = body(arena.world, "B" + std::to_string(i),
                          {0.3f * (i % 3), 1.f + 1.1f * i, 0.2f * (i % 2) - 12.f});
      b.object().transform().set_euler_angles({7.f * i, 13.f * i, 0});
      pile.push_back(&b);
    }
    steps(arena.world, 150);
    std::vector<float> out;
    for (Rigidbody* b : pile) {
      const glm::vec3 p = b->transform().position();
      const glm::quat q = b->transform().rotation();
      out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
    }
    return out;
  };
  const std::vector<float> a = run(), b = run();
  // Exact equality on purpose; a tolerance would hide runs that slowly drift apart.
  EXPECT_EQ(a, b);
  // The pile did something worth comparing: it fell over the boulder.
  EXPECT_LT(a[1 + 7 * 11], 10.f);
}

TEST(PhysicsBodies, ForceModesChangeVelocityAsTheyShould) {
  // Force and Acceleration are scaled by the step, Impulse and VelocityChange are not; Force and
  // Impulse are also divided by mass or inertia. A push of 10 gives 0.1, 0.2, 5 and 10 m/s in the
  // order listed, and a torque of 10 gives 1, 0.2, 50 and 10 rad/s.
  struct Case {
    ForceMode mode;
    bool torque;
    float expected;  // along x after one step of 0.02 s, mass 2
  };
  // A ball of radius 0.5 and mass 2 has an inertia of 0.2 about any axis.
  const Case cases[] = {
      {ForceMode::Force, false, 10.f / 2 * kStep},   {ForceMode::Acceleration, false, 10.f * kStep},
      {ForceMode::Impulse, false, 10.f / 2},         {ForceMode::VelocityChange, false, 10.f},
      {ForceMode::Force, true, 10.f / 0.2f * kStep}, {ForceMode::Acceleration, true, 10.f * kStep},
      {ForceMode::Impulse, true, 10.f / 0.2f},       {ForceMode::VelocityChange, true, 10.f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.mode) << (c.torque ? " torque" : ""));
    World w;
    w.add_service<Physics>(w);
    Object& o = w.create_object("Ball");
    o.add_component<SphereCollider>();
    auto* rb = o.add_component<Rigidbody>();
    rb->set_mass(2.f);
    rb->set_use_gravity(false);
    // Drag would take away part of the spin within the step and spoil the exact values.
    rb->set_angular_drag(0.f);
    if (c.torque)
      rb->add_torque({10, 0, 0}, c.mode);
    else
      rb->add_force({10, 0, 0}, c.mode);
    w.step(kStep);
    // The tolerance grows with the expected value: 0.001 up to 1, and 0.05 for 50.
    EXPECT_NEAR((c.torque ? rb->angular_velocity() : rb->velocity()).x, c.expected,
                1e-3f * std::max(1.f, c.expected));
  }
}

TEST(PhysicsBodies, RelativeTorqueTurnsWithTheObjectAndFrozenAxesStayPut) {
  World w;
  w.add_service<Physics>(w);
  Rigidbody& rb = body(w, "Box", {0, 0, 0});
  rb.set_use_gravity(false);
  // A quarter turn about y carries the box's own x axis to the world's -z, so the relative torque
  // about x has to appear as -1 about z.
  rb.transform().set_euler_angles({0, 90, 0});
  rb.add_relative_torque({1, 0, 0}, ForceMode::VelocityChange);
  EXPECT_NEAR(rb.angular_velocity().z, -1.f, 1e-4f);
  EXPECT_NEAR(rb.angular_velocity().x, 0.f, 1e-4f);

  rb.set_freeze_rotation_z(true);
  // Clears the spin from the first part, so what is read below comes from the new torque alone.
  rb.set_angular_velocity({0, 0, 0});
  rb.add_torque({3, 2, 1}, ForceMode::VelocityChange);
  EXPECT_NEAR(rb.angular_velocity().x, 3.f, 1e-4f);
  EXPECT_EQ(rb.angular_velocity().z, 0.f);
}

TEST(PhysicsBodies, ExplosionsPushAwayAndFadeWithDistance) {
  World w;
  w.add_service<Physics>(w);
  Rigidbody& near_body = body(w, "Near", {1, 0, 0});
  Rigidbody& far_body = body(w, "Far", {0, 0, 3});
  Rigidbody& out_body = body(w, "Out", {-5, 0, 0});
  for (Rigidbody* b : {&near_body, &far_body, &out_body}) {
    b->set_use_gravity(false);
    b->add_explosion_force(8.f, {0, 0, 0}, 4.f, 0.f, ForceMode::VelocityChange);
  }
  // The push falls linearly with the distance to the body's centre: 1 - 1/4 leaves 6 m/s at 1 m, 1
  // - 3/4 leaves 2 m/s at 3 m, and at 5 m the body is beyond the radius of 4.
  EXPECT_NEAR(near_body.velocity().x, 8.f * 0.75f, 1e-4f);
  EXPECT_NEAR(far_body.velocity().z, 8.f * 0.25f, 1e-4f);
  EXPECT_EQ(out_body.velocity(), glm::vec3(0.f));
}

TEST(PhysicsBodies, KinematicBodiesFollowTheirTransformAndPush) {
  World w;
  w.add_service<Physics>(w);
  ground(w);
  Rigidbody& crate = body(w, "Crate", {2, 0.5f, 0});
  Rigidbody& pusher = body(w, "Pusher", {0, 0.6f, 0}, {1, 1.2f, 1});
  pusher.set_kinematic(true);
  // Lets the crate settle before the push begins.
  steps(w, 20);
  for (int i = 0; i < 50; ++i) {
    pusher.transform().translate({0.04f, 0, 0}, Space::World);  // 2 m/s
    w.step(kStep);
  }
  EXPECT_NEAR(pusher.transform().position().x, 2.f, 1e-4f);
  // Exactly the starting height: gravity does not act on a kinematic body.
  EXPECT_EQ(pusher.transform().position().y, 0.6f);
  EXPECT_NEAR(pusher.velocity().x, 2.f, 0.01f);
  // The pusher's front ends at x = 2.5 and the crate is half a metre deep from its centre, so it
  // must be at about 3 or further.
  EXPECT_GT(crate.transform().position().x, 2.9f);
}

TEST(PhysicsBodies, MovingADynamicBodyTeleportsIt) {
  World w;
  w.add_service<Physics>(w);
  ground(w);
  Rigidbody& crate = body(w, "Crate", {0, 5, 0});
  steps(w, 10);
  const float vy = crate.velocity().y;
  // 10 steps are 0.2 s, in which ordinary gravity gives about -1.96 m/s.
  EXPECT_LT(vy, -1.5f);
  crate.transform().set_position({10, 8, 0});
  w.step(kStep);
  EXPECT_NEAR(crate.transform().position().x, 10.f, 1e-4f);
  // One more step at roughly 2 m/s loses about 0.04 m from the new height of 8.
  EXPECT_GT(crate.transform().position().y, 7.9f);
  EXPECT_LT(crate.velocity().y, vy);  // it kept falling
}

TEST(PhysicsBodies, CompoundBodiesWeighTheirParts) {
  World w;
  w.add_service<Physics>(w);
  Object& dumbbell = w.create_object("Dumbbell");
  dumbbell.transform().set_position({0, 5, 0});
  for (float x : {-1.f, 2.f}) {
    Object& end = w.create_object("End", &dumbbell.transform());
    end.transform().set_local_position({x, 0, 0});
    // A cube of 1 m at x = -1 and one of 2 m at x = 2, so the heavy end is eight times the light
    // one.
    end.add_component<BoxCollider>()->set_size(glm::vec3(x < 0 ? 1.f : 2.f));
  }
  Rigidbody& rb = *dumbbell.add_component<Rigidbody>();
  rb.set_use_gravity(false);
  // Volumes 1 and 8: the centre of mass sits 8/9 of the way.
  EXPECT_NEAR(rb.world_center_of_mass().x, (-1.f + 8.f * 2.f) / 9.f, 1e-4f);
  rb.set_angular_velocity({0, 1, 0});
  steps(w, 50);
  // It spins about its centre of mass, which stays where it was.
  EXPECT_NEAR(rb.world_center_of_mass().x, 15.f / 9.f, 1e-3f);
  // One second at 1 rad/s turns it by about one radian, so half of that proves the spin.
  EXPECT_GT(std::fabs(glm::eulerAngles(dumbbell.transform().rotation()).y), 0.5f);

  // Without its Rigidbody the parts stay where they are, as static colliders.
  w.destroy(rb);
  const glm::vec3 at = dumbbell.transform().position();
  steps(w, 10);
  EXPECT_EQ(dumbbell.transform().position(), at);
  // Child 0 is the 1 m cube. Its top is 0.5 above the centre, so a ray from 20 m up travels 19.5
  // m.
  const glm::vec3 end = dumbbell.transform().child(0)->position();
  auto hit = w.service<Physics>()->raycast(end + glm::vec3(0, 20, 0), {0, -1, 0});
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, 19.5f, 0.1f);
}

TEST(PhysicsBodies, CollidersJoinTheBodyTheyArePutUnder) {
  World w;
  Physics& physics = w.add_service<Physics>(w);
  Rigidbody& bot = body(w, "Bot", {0, 0, 0});
  bot.set_use_gravity(false);
  Object& gun = w.create_object("Gun");
  gun.transform().set_position({0, 0, 3});
  gun.add_component<SphereCollider>();
  steps(w, 1);
  gun.transform().set_parent(&bot.transform());
  // No step lies between the new parent and this ray, so the collider has to change bodies at
  // once. Its place in the world is kept, as the ray still finds it at z = 3.
  EXPECT_EQ(physics.raycast({0, 10, 3}, {0, -1, 0})->rigidbody(), &bot);
  bot.set_velocity({2, 0, 0});
  steps(w, 50);
  EXPECT_NEAR(gun.transform().position().x, 2.f, 0.01f);
  auto hit = physics.raycast({2, 10, 3}, {0, -1, 0});
  ASSERT_TRUE(hit);
  // The hit names the collider's own object, even though the body it belongs to is the bot.
  EXPECT_EQ(hit->collider->object().name(), "Gun");
}

TEST(PhysicsBodies, JointsHoldBodiesAtTheirAnchors) {
  for (auto kind : {JointSettings::Kind::Hinge, JointSettings::Kind::ConeTwist}) {
    SCOPED_TRACE(static_cast<int>(kind));
    World w;
    w.add_service<Physics>(w);
    // A two-link chain hanging from a fixed point at (0, 10, 0), swinging under gravity.
    Rigidbody& upper = body(w, "Upper", {1, 10, 0}, {2, 0.2f, 0.2f});
    Rigidbody& lower = body(w, "Lower", {3, 10, 0}, {2, 0.2f, 0.2f});
    // The anchor is the link's left end, 1 m from the centre of a 2 m box. Without a second body
    // the joint holds that end to a fixed point in the world.
    auto joint = [&](Rigidbody& on, Rigidbody* to) -> Joint& {
      Joint* j = kind == JointSettings::Kind::Hinge
                     ? static_cast<Joint*>(on.object().add_component<HingeJoint>())
                     : on.object().add_component<ConeTwistJoint>();
      j->anchor = {-1, 0, 0};
      j->axis = kind == JointSettings::Kind::Hinge ? glm::vec3(0, 0, 1) : glm::vec3(1, 0, 0);
      // Wide swing limits let the chain fall freely. For a hinge the cast gives null and nothing
      // is set.
      if (auto* c = dynamic_cast<ConeTwistJoint*>(j)) c->swing1_limit = c->swing2_limit = 170.f;
      if (to) j->connected_body = ref_to(*to);
      return *j;
    };
    joint(upper, nullptr);
    joint(lower, &upper);
    float lowest = 10.f;
    for (int i = 0; i < 100; ++i) {
      w.step(kStep);
      const Transform& u = upper.transform();
      const Transform& l = lower.transform();
      EXPECT_NEAR(glm::length(u.transform_point({-1, 0, 0}) - glm::vec3(0, 10, 0)), 0.f, 0.05f);
      // The left end of the lower link has to stay on the right end of the upper one, checked
      // after each step because a joint could part briefly and close again.
      EXPECT_NEAR(glm::length(l.transform_point({-1, 0, 0}) - u.transform_point({1, 0, 0})), 0.f,
                  0.05f);
      lowest = std::min(lowest, l.position().y);
    }
    // The lower link starts at y = 10 and would be at 7 with the chain hanging straight down. This
    // rules out joints that hold only because nothing moves.
    EXPECT_LT(lowest, 8.f);  // it swung down
  }
}

}  // namespace
}  // namespace zx::test
