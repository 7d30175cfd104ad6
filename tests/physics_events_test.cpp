/*
 * Checks which contact callbacks physics sends, to whom and in what order. A probe component on
 * each object writes a line to one shared log when it is called; the fixture builds small scenes
 * and steps them by a fixed time, and the tests compare one object's filtered lines with the
 * expected sequence. The log is static and outlives a test, so it must be cleared before a scene
 * starts. Calls can also arrive outside a step, when a collider is disabled or destroyed.
 */
#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/physics/box_collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_registration.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"
#include "tests/test_components.h"

namespace zx::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr float kStep = 0.02f;  // one fixed step per frame

std::vector<std::string>& events() {
  static std::vector<std::string> e;
  return e;
}

// Writes every physics callback as "<own object>: <what> <other object>".
class ContactProbe : public Component {
  ZX_COMPONENT(ContactProbe)
 public:
  std::vector<Collision> hits;
  // Runs after the enter has been logged, so an exit caused by the hook lands behind that enter.
  // Left empty, it is skipped.
  std::function<void(Collider&)> on_enter;

  void on_trigger_enter(Collider& o) override {
    note("enter", o);
    if (on_enter) on_enter(o);
  }
  void on_trigger_stay(Collider& o) override { note("stay", o); }
  void on_trigger_exit(Collider& o) override { note("exit", o); }
  void on_collision_enter(const Collision& c) override {
    note("hit", *c.other);
    hits.push_back(c);
  }

 private:
  // Both names are read during the callback, so an exit caused by destruction has to arrive while
  // the other object can still give its name.
  void note(const char* what, Collider& other) {
    events().push_back(object().name() + ": " + what + " " + other.object().name());
  }
};
void ContactProbe::describe(Describe<ContactProbe>&) {}

// The entries of `who`, with runs of the same entry shown once.
std::vector<std::string> story(const std::string& who) {
  std::vector<std::string> out;
  // The colon keeps a longer name that begins with `who` from matching. Folding compares with the
  // last kept entry of the same owner, so lines of other objects in between do not break a run:
  // enter, stay, stay, exit gives three entries, while enter, exit, enter keeps its second enter.
  for (const std::string& e : events())
    if (e.rfind(who + ":", 0) == 0 && (out.empty() || out.back() != e)) out.push_back(e);
  return out;
}

class PhysicsEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    register_physics_components(registry());
    events().clear();
    // Must exist before the service is added, because the layer file is read at that point.
    content.write("physics/layers.json", R"({"ignore": [[0, 8]]})");
    physics = &world.add_service<Physics>(world, content.dir());
  }

  Object& object(const std::string& name, const glm::vec3& position, int layer = 0) {
    Object& o = world.create_object(name);
    o.transform().set_position(position);
    o.set_layer(layer);
    o.add_component<ContactProbe>();
    return o;
  }
  BoxCollider& box(Object& o, const glm::vec3& size, bool trigger = false) {
    auto* b = o.add_component<BoxCollider>();
    b->set_size(size);
    b->set_trigger(trigger);
    return *b;
  }
  // A small ball, gravity off, moving along +x.
  Rigidbody& ball(const std::string& name, const glm::vec3& position, float speed) {
    Object& o = object(name, position);
    o.add_component<SphereCollider>()->set_radius(0.25f);
    auto* rb = o.add_component<Rigidbody>();
    rb->set_use_gravity(false);
    rb->set_velocity({speed, 0, 0});
    return *rb;
  }
  void steps(int n) {
    for (int i = 0; i < n; ++i) world.step(kStep);
  }

  // Members are destroyed in reverse order, so the world goes before the directory its physics
  // service was given. The world owns the service; the pointer only refers to it.
  TempContent content;
  World world;
  Physics* physics = nullptr;
};

TEST_F(PhysicsEvents, TriggerEntersStaysAndExitsOnBothSides) {
  box(object("Zone", {0, 0, 0}), {2, 2, 2}, true);
  // A step is 0.1 m. The zone spans x -1..1 and the ball's radius is 0.25, so they touch while its
  // centre is between -1.25 and 1.25: from about step 18 to step 43.
  ball("Ball", {-3, 0, 0}, 5.f);
  steps(60);  // 6 m: through the zone and out
  EXPECT_THAT(story("Zone"), ElementsAre("Zone: enter Ball", "Zone: stay Ball", "Zone: exit Ball"));
  EXPECT_THAT(story("Ball"), ElementsAre("Ball: enter Zone", "Ball: stay Zone", "Ball: exit Zone"));
  // Inside for about 2.5 m at 5 m/s: some 25 steps, each one reported.
  const auto stays = std::count(events().begin(), events().end(), "Zone: stay Ball");
  EXPECT_GT(stays, 20);
  EXPECT_LT(stays, 30);
}

TEST_F(PhysicsEvents, TriggersReportAgainstTriggersToo) {
  box(object("Zone", {0, 0, 0}), {2, 2, 2}, true);
  Rigidbody& b = ball("Sensor", {0, 0, 0}, 0.f);
  b.object().get_component<SphereCollider>()->set_trigger(true);
  steps(2);
  EXPECT_THAT(story("Zone"), ElementsAre("Zone: enter Sensor", "Zone: stay Sensor"));
}

TEST_F(PhysicsEvents, LeavingByDisableOrDestroyReportsExitAtOnce) {
  enum Way { DisableCollider, DeactivateObject, DestroyCollider, DestroyObject };
  for (Way way : {DisableCollider, DeactivateObject, DestroyCollider, DestroyObject}) {
    SCOPED_TRACE(way);
    // A fresh world for each way, since the last one's ball is disabled or gone.
    World w;
    Physics& p = w.add_service<Physics>(w);
    events().clear();
    Object& zone = w.create_object("Zone");
    zone.add_component<ContactProbe>();
    auto* zb = zone.add_component<BoxCollider>();
    zb->set_size({2, 2, 2});
    zb->set_trigger(true);
    Object& ball = w.create_object("Ball");
    ball.add_component<ContactProbe>();
    auto* sphere = ball.add_component<SphereCollider>();
    ball.add_component<Rigidbody>()->set_use_gravity(false);
    w.step(kStep);
    ASSERT_THAT(story("Zone"), ElementsAre("Zone: enter Ball"));

    switch (way) {
      case DisableCollider:
        sphere->set_enabled(false);
        break;
      case DeactivateObject:
        ball.set_active(false);
        break;
      case DestroyCollider:
        w.destroy(*sphere);
        break;
      case DestroyObject:
        w.destroy(ball);
        break;
    }
    // The zone hears before any further step.
    EXPECT_THAT(story("Zone"), ElementsAre("Zone: enter Ball", "Zone: exit Ball"));
    // A stay or a new enter from a leftover contact would add a third entry.
    w.step(kStep);
    w.step(kStep);
    EXPECT_EQ(story("Zone").size(), 2u);
    // The ball's object hears of it too, unless it is gone or inactive itself.
    if (way == DisableCollider || way == DestroyCollider)
      EXPECT_THAT(story("Ball"), ElementsAre("Ball: enter Zone", "Ball: exit Zone"));
    else
      EXPECT_THAT(story("Ball"), ElementsAre("Ball: enter Zone"));
    // The zone is a trigger and ignored here, so an empty result means the ball's sphere has left
    // the queries as well.
    EXPECT_TRUE(
        p.overlap_sphere({0, 0, 0}, 0.1f, LayerMask::everything(), QueryTriggers::Ignore).empty());
    if (way == DisableCollider) {
      sphere->set_enabled(true);
      w.step(kStep);
      EXPECT_THAT(story("Zone"),
                  ElementsAre("Zone: enter Ball", "Zone: exit Ball", "Zone: enter Ball"));
    }
  }
}

TEST_F(PhysicsEvents, ReceiversMayDestroyWhatTheyTouchDuringDispatch) {
  Object& zone = object("Zone", {0, 0, 0});
  box(zone, {2, 2, 2}, true);
  ball("First", {0, 0, 0}, 0.f);
  ball("Second", {0, 0.5f, 0}, 0.f);
  // Destroys First inside the zone's own enter callback, while the enter for Second is still to
  // come. The exit is reported within the destroy call, which puts it between the two enters.
  zone.get_component<ContactProbe>()->on_enter = [&](Collider& other) {
    if (other.object().name() == "First") world.destroy(other.object());
  };
  steps(2);
  EXPECT_THAT(story("Zone"), ElementsAre("Zone: enter First", "Zone: exit First",
                                         "Zone: enter Second", "Zone: stay Second"));
  // The destroyed side was never called: its enter came after the zone's.
  EXPECT_THAT(story("First"), IsEmpty());
  EXPECT_THAT(story("Second"), ElementsAre("Second: enter Zone", "Second: stay Zone"));
}

TEST_F(PhysicsEvents, DroppedBodyReportsOneCollisionEnter) {
  box(object("Ground", {0, -0.5f, 0}), {20, 1, 20});
  // The ground's top is at y 0 and the crate's underside at 2.5 - 0.5 = 2, so it lands after about
  // 0.64 s, or 32 steps. Resting for the remaining steps must not count as another enter.
  Object& crate = object("Crate", {0, 2.5f, 0});
  box(crate, {1, 1, 1});
  crate.add_component<Rigidbody>();
  steps(150);
  EXPECT_THAT(story("Crate"), ElementsAre("Crate: hit Ground"));
  EXPECT_THAT(story("Ground"), ElementsAre("Ground: hit Crate"));
  const auto& hits = crate.get_component<ContactProbe>()->hits;
  ASSERT_EQ(hits.size(), 1u);
  const Collision& c = hits[0];
  EXPECT_EQ(c.other->object().name(), "Ground");
  EXPECT_EQ(c.other_body, nullptr);
  // The normal points towards the object being told: up for the crate, down for the ground.
  // Velocity is the other side's minus its own, 0 - (-6.3) = 6.3 here.
  EXPECT_NEAR(c.normal.y, 1.f, 1e-3f);
  EXPECT_NEAR(c.point.y, 0.f, 0.05f);
  // Falling 2 m: about 6.3 m/s; the ground comes up at the crate.
  EXPECT_NEAR(c.relative_velocity.y, 6.3f, 0.4f);
  const Collision& g = world.find("Ground")->get_component<ContactProbe>()->hits.at(0);
  EXPECT_NEAR(g.normal.y, -1.f, 1e-3f);
  EXPECT_EQ(g.other_body, crate.get_component<Rigidbody>());
  EXPECT_NEAR(g.relative_velocity.y, -6.3f, 0.4f);
}

TEST_F(PhysicsEvents, BodyObjectHearsOfItsChildColliders) {
  box(object("Zone", {0, 0, 0}), {2, 2, 2}, true);
  Object& bot = object("Bot", {0, 5, 0});
  bot.add_component<Rigidbody>()->set_kinematic(true);
  Object& hand = world.create_object("Hand", &bot.transform());
  // World y is 5 - 5 = 0, inside the zone. The bot has no collider of its own, so its enter comes
  // through the hand, which is part of its body.
  hand.transform().set_local_position({0, -5, 0});
  hand.add_component<ContactProbe>();
  hand.add_component<SphereCollider>()->set_radius(0.3f);
  steps(1);
  EXPECT_THAT(story("Bot"), ElementsAre("Bot: enter Zone"));
  EXPECT_THAT(story("Hand"), ElementsAre("Hand: enter Zone"));
  EXPECT_THAT(story("Zone"), ElementsAre("Zone: enter Hand"));
}

TEST_F(PhysicsEvents, OnlyBodiesSetOffTriggersAndOnlyDynamicOnesCollide) {
  box(object("Zone", {0, 0, 0}), {2, 2, 2}, true);
  box(object("Wall", {0.5f, 0, 0}), {1, 3, 3});
  // The lift spans x 0..1 and y 0.5..1.5, overlapping both wall and zone. Those two overlap each
  // other as well, but neither has a body, so that pair stays silent.
  Object& lift = object("Lift", {0.5f, 1, 0});
  box(lift, {1, 1, 1});
  lift.add_component<Rigidbody>()->set_kinematic(true);
  steps(3);
  // The kinematic lift sits in the wall and the zone: only the zone notices.
  EXPECT_THAT(story("Zone"), ElementsAre("Zone: enter Lift", "Zone: stay Lift"));
  EXPECT_THAT(story("Wall"), IsEmpty());
  EXPECT_THAT(story("Lift"), ElementsAre("Lift: enter Zone", "Lift: stay Zone"));
}

TEST_F(PhysicsEvents, IgnoredPairsAndLayerMatrixStopContacts) {
  // physics/layers.json keeps layers 0 and 8 apart.
  struct Case {
    const char* name;
    int layer;
    bool ignore;
    bool falls_through;
  };
  const Case cases[] = {{"Plain", 0, false, false},
                        {"Ignored", 0, true, true},
                        {"Layer8", 8, false, true},
                        {"Layer9", 9, false, false}};
  Object& ground = object("Ground", {0, -0.5f, 0});
  BoxCollider& gb = box(ground, {40, 1, 4});
  for (size_t i = 0; i < std::size(cases); ++i) {
    Object& o = object(cases[i].name, {-15.f + 10.f * i, 1, 0}, cases[i].layer);
    BoxCollider& b = box(o, {1, 1, 1});
    o.add_component<Rigidbody>();
    // Silences this one pair; both are on layer 0, so the matrix alone would let them collide.
    if (cases[i].ignore) physics->ignore_collision(b, gb);
  }
  // In 1.2 s a landing crate settles from y 1 to 0.5, while one passing through falls about 7 m.
  steps(60);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const float y = world.find(c.name)->transform().position().y;
    if (c.falls_through)
      EXPECT_LT(y, -1.f);
    else
      EXPECT_NEAR(y, 0.5f, 0.02f);
    EXPECT_EQ(story(c.name).size(), c.falls_through ? 0u : 1u);
  }
  // Queries do not heed the matrix.
  EXPECT_TRUE(physics->raycast({-5, 5, 0}, {0, -1, 0}).has_value());
  const auto from_below = physics->raycast({0, -3, 0}, {0, 1, 0}, 10.f);
  ASSERT_TRUE(from_below.has_value());
  EXPECT_EQ(from_below->collider->object().name(), "Ground");

  // The matrix changes at run time; contacts follow.
  physics->set_layers_collide(0, 9, false);
  // A sleeping body would not notice that its support no longer counts, so it is woken. In the
  // following 0.6 s it drops about 1.8 m from y 0.5.
  world.find("Layer9")->get_component<Rigidbody>()->wake_up();
  steps(30);
  EXPECT_LT(world.find("Layer9")->transform().position().y, -0.5f);
}

TEST_F(PhysicsEvents, IgnoreCollisionCanBeUndone) {
  BoxCollider& ground = box(object("Ground", {0, -0.5f, 0}), {10, 1, 10});
  Object& crate = object("Crate", {0, 3, 0});
  BoxCollider& cb = box(crate, {1, 1, 1});
  crate.add_component<Rigidbody>();
  physics->ignore_collision(cb, ground);
  // Set as crate and ground, asked as ground and crate: the order of the pair does not matter.
  EXPECT_TRUE(physics->collision_ignored(ground, cb));
  physics->ignore_collision(cb, ground, false);
  EXPECT_FALSE(physics->collision_ignored(cb, ground));
  steps(100);
  EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.02f);
}

TEST(PhysicsLayerFile, BadFileIsLoggedAndEverythingCollides) {
  TempContent content;
  // Layer 40 is past the highest, 31. Both mistakes are logged, so reading goes on after the
  // first.
  content.write("physics/layers.json", R"({"ignore": [[0, 40]], "extra": 1})");
  World world;
  Physics& p = world.add_service<Physics>(world, content.dir());
  EXPECT_TRUE(
      world.log().contains("physics/layers.json: ignore[0]: expected two layers, each 0..31"));
  EXPECT_TRUE(world.log().contains("physics/layers.json: extra: unknown key"));
  // The refused entry changes nothing: 0 and 8, which the fixture's file above keeps apart,
  // collide here.
  EXPECT_TRUE(p.layers().collide(0, 8));
}

}  // namespace
}  // namespace zx::test
