/*
 * Checks what rays, sphere casts and overlap tests find in a physics world, and in what order. The
 * fixture places named colliders, and helpers turn query results into lists of names that are
 * compared with tables of expected hits. Most scenes are never stepped: a move, resize, layer
 * change or removal has to show in the very next query. Some tests also read a running counter of
 * narrow phase tests, to prove that masked parts are skipped before the costly work and not
 * filtered out afterwards.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_registration.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"
#include "tests/test_components.h"

namespace zx::test {
namespace {

using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

class PhysicsQueries : public ::testing::Test {
 protected:
  void SetUp() override {
    register_physics_components(registry());
    physics = &world.add_service<Physics>(world);
  }

  // The position is in world space even under a parent, so a part can be placed without working
  // out its local offset. Position and layer are set before the collider is added. A default box
  // is 1 m wide, which the expected distances rely on.
  template <class C = BoxCollider>
  C& add(const std::string& name, const glm::vec3& position, int layer = 0, bool trigger = false,
         Transform* parent = nullptr) {
    Object& o = world.create_object(name, parent);
    o.transform().set_position(position);
    o.set_layer(layer);
    C* c = o.add_component<C>();
    c->set_trigger(trigger);
    return *c;
  }

  static std::vector<std::string> names(const std::vector<RaycastHit>& hits) {
    std::vector<std::string> out;
    for (const RaycastHit& h : hits) out.push_back(h.collider->object().name());
    return out;
  }
  static std::vector<std::string> names(const std::vector<Collider*>& colliders) {
    std::vector<std::string> out;
    for (const Collider* c : colliders) out.push_back(c->object().name());
    return out;
  }
  std::string first(const glm::vec3& origin, const glm::vec3& dir, float max = Physics::kNoLimit,
                    LayerMask layers = LayerMask::everything(),
                    QueryTriggers triggers = QueryTriggers::Collide) {
    auto hit = physics->raycast(origin, dir, max, layers, triggers);
    return hit ? hit->collider->object().name() : "";
  }

  World world;
  Physics* physics = nullptr;
};

TEST_F(PhysicsQueries, RaysReportHitsInOrderWithTriggersAndLayersAsAsked) {
  // Made out of order along +z.
  add("D", {0, 0, 8});
  add("L3", {0, 0, 6}, 3);
  add("A", {0, 0, 2});
  add("T", {0, 0, 4}, 0, true);
  // Near faces lie 0.5 before the centres: A at 1.5, T at 3.5, L3 at 5.5, D at 7.5. A limit of 5
  // therefore keeps A and T, and a limit of 1 ends before A.
  const struct {
    LayerMask layers;
    QueryTriggers triggers;
    float max;
    std::vector<std::string> hits;
  } cases[] = {
      {LayerMask::everything(), QueryTriggers::Collide, Physics::kNoLimit, {"A", "T", "L3", "D"}},
      {LayerMask::everything(), QueryTriggers::Ignore, Physics::kNoLimit, {"A", "L3", "D"}},
      {LayerMask::of({0}), QueryTriggers::Collide, Physics::kNoLimit, {"A", "T", "D"}},
      {LayerMask::of({3}), QueryTriggers::Ignore, Physics::kNoLimit, {"L3"}},
      {LayerMask::everything(), QueryTriggers::Collide, 5.f, {"A", "T"}},
      {LayerMask::everything(), QueryTriggers::Collide, 1.f, {}},
      {LayerMask::nothing(), QueryTriggers::Collide, Physics::kNoLimit, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.hits));
    // The direction has length 3 on purpose: distances must still come out in metres, not in
    // multiples of the vector.
    const auto all = physics->raycast_all({0, 0, 0}, {0, 0, 3}, c.max, c.layers, c.triggers);
    EXPECT_THAT(names(all), ElementsAreArray(c.hits));
    EXPECT_EQ(first({0, 0, 0}, {0, 0, 1}, c.max, c.layers, c.triggers),
              c.hits.empty() ? "" : c.hits.front());
    for (const RaycastHit& h : all) {
      const float near_face = h.collider->object().transform().position().z - 0.5f;
      EXPECT_NEAR(h.distance, near_face, 1e-3f);
      EXPECT_NEAR(h.point.z, near_face, 1e-3f);
      EXPECT_NEAR(h.normal.z, -1.f, 1e-4f);
    }
  }
  // A ray leaving a collider does not hit it; a segment stops at its end.
  EXPECT_EQ(first({0, 0, 2}, {0, 0, 1}), "T");
  // A's near face is at 1.5, so 1.4 falls short and 1.6 reaches it.
  EXPECT_FALSE(physics->linecast({0, 0, 0}, {0, 0, 1.4f}));
  EXPECT_EQ(physics->linecast({0, 0, 0}, {0, 0, 1.6f})->collider->object().name(), "A");
  // A zero direction points nowhere and gives no hit.
  EXPECT_FALSE(physics->raycast({0, 0, 0}, {0, 0, 0}));
}

TEST_F(PhysicsQueries, SphereCastPassesThroughWhatItStartsIn) {
  add("Start", {0, 0, 0}).set_size({2, 2, 2});
  add("Wall", {0, 0, 5});
  add("Post", {1.1f, 0, 2.5f}).set_size({0.2f, 1, 0.2f});  // near face 1.0 from the path
  // The wall's face is at z 4.5, so the sphere stops at 4.5 minus its radius: 4.0 and 3.6. At
  // radius 1.05 it reaches the post's edge at x 1.0, z 2.4, when its centre is sqrt(1.05 * 1.05 -
  // 1) = 0.32 before it, at about 2.08. Hence the window below instead of an exact distance.
  const struct {
    float radius;
    std::string hit;
    float distance;
  } cases[] = {{0.5f, "Wall", 4.0f}, {0.9f, "Wall", 3.6f}, {1.05f, "Post", 2.5f - 0.4f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.radius);
    auto hit = physics->sphere_cast({0, 0, 0}, c.radius, {0, 0, 1});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->object().name(), c.hit);
    if (c.hit == "Wall") {
      EXPECT_NEAR(hit->distance, c.distance, 0.01f);
      EXPECT_NEAR(hit->point.z, 4.5f, 0.01f);
      EXPECT_NEAR(hit->normal.z, -1.f, 0.01f);
    } else {
      // Grazing the post's corner comes a little before its centre line.
      EXPECT_GT(hit->distance, 1.5f);
      EXPECT_LT(hit->distance, 2.45f);
    }
  }
  // The touch comes at 4.0, just past this limit.
  EXPECT_FALSE(physics->sphere_cast({0, 0, 0}, 0.5f, {0, 0, 1}, 3.9f));
  EXPECT_FALSE(
      physics->sphere_cast({0, 0, 0}, 0.5f, {0, 0, 1}, Physics::kNoLimit, LayerMask::of({2})));
}

TEST_F(PhysicsQueries, SphereCastAllReportsEveryColliderOnceNearestFirst) {
  add("Start", {0, 0, 0}).set_size({2, 2, 2});
  add("Far", {0, 0, 9});
  add("Near", {0, 0, 3});
  add("Trigger", {0, 0, 6}, 0, true);
  add("Masked", {0, 0, 7}, 4);
  add("Aside", {3, 0, 5});
  const auto all = physics->sphere_cast_all({0, 0, 0}, 0.5f, {0, 0, 1});
  // Start already overlaps the sphere and is left out. Aside begins at x 2.5, beyond the sphere's
  // 0.5 reach. The others are touched at 2, 5, 6 and 8, though they were made in another order.
  EXPECT_THAT(names(all), ElementsAreArray({"Near", "Trigger", "Masked", "Far"}));
  for (const RaycastHit& h : all) {
    const float near_face = h.collider->object().transform().position().z - 0.5f;
    EXPECT_NEAR(h.distance, near_face - 0.5f, 0.01f) << h.collider->object().name();
  }
  // Each filter removes something: Trigger by the trigger rule, Masked by its layer, Far because
  // it is touched at 8, past the limit of 6.
  EXPECT_THAT(names(physics->sphere_cast_all({0, 0, 0}, 0.5f, {0, 0, 1}, 6.f, LayerMask::of({0}),
                                             QueryTriggers::Ignore)),
              ElementsAreArray({"Near"}));
  EXPECT_THAT(names(physics->sphere_cast_all({0, 0, 0}, 0.5f, {0, 0, 0})), IsEmpty());
}

TEST_F(PhysicsQueries, OverlapSphereFindsWhatTouchesIt) {
  add("Inside", {2.4f, 0, 0});  // near face at 1.9
  add("Outside", {2.6f, 0, 0});
  add<SphereCollider>("Ball", {0, 3, 0}).set_radius(1.2f);
  add("Zone", {-2, 0, 0}, 0, true);
  add("Masked", {0, 0, 1}, 5);
  Object& mover = world.create_object("Mover");
  mover.transform().set_position({0, -1.5f, 0});
  mover.add_component<CapsuleCollider>();
  mover.add_component<Rigidbody>()->set_use_gravity(false);
  // The ball's surface comes as near as 3 - 1.2 = 1.8, while Outside starts at 2.1. There is no
  // distance to sort by; the names are expected in the order the objects were made, with Mover,
  // which has a body, last.
  EXPECT_THAT(names(physics->overlap_sphere({0, 0, 0}, 2.f)),
              ElementsAreArray({"Inside", "Ball", "Zone", "Masked", "Mover"}));
  EXPECT_THAT(
      names(physics->overlap_sphere({0, 0, 0}, 2.f, LayerMask::of({0}), QueryTriggers::Ignore)),
      ElementsAreArray({"Inside", "Ball", "Mover"}));
  EXPECT_THAT(physics->overlap_sphere({0, 10, 0}, 1.f), IsEmpty());
}

TEST_F(PhysicsQueries, QueriesSeeTransformsAsTheyAreNow) {
  Object& holder = world.create_object("Holder");
  BoxCollider& box = add("Box", {0, 0, 5}, 0, false, &holder.transform());
  EXPECT_EQ(first({0, 0, 0}, {0, 0, 1}), "Box");
  // No step in between: moved, parent moved, scaled, disabled, enabled, destroyed.
  box.object().transform().set_position({10, 0, 5});
  EXPECT_EQ(first({0, 0, 0}, {0, 0, 1}), "");
  EXPECT_EQ(first({10, 0, 0}, {0, 0, 1}), "Box");
  // The box keeps its local offset, so it rises with its parent to y 3 although its own transform
  // was not touched.
  holder.transform().set_position({0, 3, 0});
  EXPECT_EQ(first({10, 0, 0}, {0, 0, 1}), "");
  EXPECT_EQ(first({10, 3, 0}, {0, 0, 1}), "Box");
  holder.transform().set_local_scale({1, 1, 4});  // the box now spans z 18..22
  EXPECT_NEAR(physics->raycast({10, 3, 0}, {0, 0, 1})->distance, 18.f, 1e-3f);
  box.set_enabled(false);
  EXPECT_EQ(first({10, 3, 0}, {0, 0, 1}), "");
  box.set_enabled(true);
  EXPECT_EQ(first({10, 3, 0}, {0, 0, 1}), "Box");
  // Takes the child with it, so the reference to the box must not be used after this.
  world.destroy(holder);
  EXPECT_EQ(first({10, 3, 0}, {0, 0, 1}), "");
}

TEST_F(PhysicsQueries, ShapeChangesTakeEffect) {
  // Bullet's casts against rounded shapes stop within a few millimetres.
  constexpr float kRound = 5e-3f;
  CapsuleCollider& capsule = add<CapsuleCollider>("Capsule", {0, 0, 0});
  SphereCollider& sphere = add<SphereCollider>("Sphere", {10, 0, 0});
  // These turn a ray's distance into a surface coordinate: from y 5, a distance of 4 means the top
  // is at y 1. The side is probed from z -5, so it comes out negative.
  auto top = [&](float x) { return 5.f - physics->raycast({x, 5, 0}, {0, -1, 0})->distance; };
  auto side = [&](float x) { return physics->raycast({x, 0, -5}, {0, 0, 1})->distance - 5.f; };
  EXPECT_NEAR(top(0), 1.f, kRound);
  EXPECT_NEAR(side(0), -0.5f, kRound);
  // Height counts the round caps: 4 in all puts the top at 2, whatever the radius, as long as the
  // capsule is taller than wide.
  capsule.set_height(4.f);
  EXPECT_NEAR(top(0), 2.f, kRound);
  capsule.set_radius(1.f);
  EXPECT_NEAR(side(0), -1.f, kRound);
  EXPECT_NEAR(capsule.bounds().top(), 2.f, 1e-5f);
  capsule.set_height(1.f);  // shorter than its width: a ball
  EXPECT_NEAR(top(0), 1.f, kRound);
  // Direction 2 lays the capsule along z, so a height of 6 reaches z -3.
  capsule.set_direction(2);
  capsule.set_height(6.f);
  EXPECT_NEAR(side(0), -3.f, kRound);
  EXPECT_NEAR(sphere.bounds().top(), 0.5f, 1e-5f);
  sphere.set_radius(2.f);
  EXPECT_NEAR(top(10), 2.f, kRound);
  sphere.set_center({0, 1, 0});
  EXPECT_NEAR(top(10), 3.f, kRound);
  sphere.set_trigger(true);
  EXPECT_FALSE(physics->raycast({10, 5, 0}, {0, -1, 0}, Physics::kNoLimit, LayerMask::everything(),
                                QueryTriggers::Ignore));
}

// The physics world hears of every move, new parent and layer, however far up it is made.
TEST_F(PhysicsQueries, MovesParentsAndLayersReachTheQueries) {
  Object& shelf = world.create_object("Shelf");
  Object& cart = world.create_object("Cart");
  cart.transform().set_position({-5, 0, 0});
  add("Crate", {0, 0, 0}, 0, false, &shelf.transform());
  Object& lift = world.create_object("Lift");
  lift.add_component<Rigidbody>()->set_kinematic(true);
  Object& step = world.create_object("Step", &lift.transform());
  step.add_component<BoxCollider>();
  lift.transform().set_position({0, 0, 10});
  auto below = [&](float x, float z, LayerMask layers = LayerMask::everything()) {
    return first({x, 5, z}, {0, -1, 0}, Physics::kNoLimit, layers);
  };
  EXPECT_EQ(below(0, 0), "Crate");
  EXPECT_EQ(below(0, 10), "Step");

  shelf.transform().set_position({5, 0, 0});
  EXPECT_EQ(below(0, 0), "");
  EXPECT_EQ(below(5, 0), "Crate");
  // Its half width becomes 1.5, so the crate spans x 3.5..6.5 and covers 6.2; unscaled it would
  // end at 5.5.
  shelf.transform().set_local_scale({3, 1, 1});  // the crate grows with its shelf
  EXPECT_EQ(below(6.2f, 0), "Crate");
  shelf.transform().set_local_scale({1, 1, 1});

  Object& crate = *shelf.find_child("Crate");
  // With false the local offset is kept, not the world position, so the crate jumps to the cart at
  // x -5.
  crate.transform().set_parent(&cart.transform(), false);
  EXPECT_EQ(below(5, 0), "");
  EXPECT_EQ(below(-5, 0), "Crate");
  cart.transform().set_position({-8, 0, 0});
  // The old parent moves too, to show that the crate no longer follows it.
  shelf.transform().set_position({20, 0, 0});
  EXPECT_EQ(below(-8, 0), "Crate");

  crate.set_layer(3);
  EXPECT_EQ(below(-8, 0, LayerMask::of({0})), "");
  EXPECT_EQ(below(-8, 0, LayerMask::of({3})), "Crate");

  // A part of a body, moved with the body and within it.
  lift.transform().set_position({0, 0, 20});
  EXPECT_EQ(below(0, 10), "");
  EXPECT_EQ(below(0, 20), "Step");
  step.transform().set_local_position({3, 0, 0});
  EXPECT_EQ(below(0, 20), "");
  EXPECT_EQ(below(3, 20), "Step");
  step.set_layer(4);
  EXPECT_EQ(below(3, 20, LayerMask::of({0})), "");
  EXPECT_EQ(below(3, 20, LayerMask::of({4})), "Step");

  // Gone colliders hear nothing more, and what moves after them is still followed.
  world.destroy(crate);
  // The crate is gone by now. Moving its last parent to the origin must neither bring it back nor
  // disturb the updates of other colliders.
  world.step(0.02f);
  cart.transform().set_position({0, 0, 0});
  EXPECT_EQ(below(0, 0), "");
  lift.transform().set_position({0, 0, 0});
  EXPECT_EQ(below(3, 0), "Step");
}

TEST_F(PhysicsQueries, HitsOnABodyNameThePartThatWasHit) {
  Object& bot = world.create_object("Bot");
  auto* rb = bot.add_component<Rigidbody>();
  rb->set_kinematic(true);
  bot.add_component<BoxCollider>()->set_size({1, 2, 1});
  // Its top is at 1.4 + 0.4 = 1.8, above the bot's own box, which ends at y 1. A ray from above
  // therefore meets the head first, and the hit names that part while still leading to the bot's
  // body.
  SphereCollider& head = add<SphereCollider>("Head", {0, 1.4f, 0}, 0, false, &bot.transform());
  head.set_radius(0.4f);
  add<SphereCollider>("Shield", {0, 0, -1}, 6, false, &bot.transform());
  add("Floor", {0, -1.5f, 0}).set_size({10, 1, 10});

  auto head_hit = physics->raycast({0, 5, 0}, {0, -1, 0});
  ASSERT_TRUE(head_hit);
  EXPECT_EQ(head_hit->collider, &head);
  EXPECT_EQ(head_hit->rigidbody(), rb);
  EXPECT_NEAR(head_hit->distance, 5.f - 1.8f, 1e-3f);
  EXPECT_EQ(first({0, 0, -5}, {0, 0, 1}), "Shield");
  // A part on a masked layer is passed over; the rest of the body is still there.
  EXPECT_EQ(first({0, 0, -5}, {0, 0, 1}, Physics::kNoLimit, LayerMask::of({0})), "Bot");
  EXPECT_THAT(names(physics->raycast_all({0, 5, 0}, {0, -1, 0})),
              ElementsAreArray({"Head", "Bot", "Floor"}));
}

// A body whose parts sit on two layers: the mask decides which parts are tested at all.
TEST_F(PhysicsQueries, PartsOfABodyOutsideTheMaskAreNeverTested) {
  Object& bot = world.create_object("Bot");
  bot.transform().set_position({0, 0, 5});
  bot.add_component<Rigidbody>()->set_kinematic(true);
  bot.add_component<BoxCollider>()->set_size({1, 1, 1});
  // Round the origin, where every query below starts.
  add<SphereCollider>("Armour", {0, 0, 0}, 6, false, &bot.transform()).set_radius(1.f);

  // Two parts at two tests each make 4; a mask that admits one part makes 2, and one that admits
  // none makes 0. The cast starts inside Armour and passes through it, so with layer 6 alone it
  // finds nothing, while a ray from z -5 does hit Armour. Bot's face at z 4.5 is out of the
  // overlap's reach.
  const struct {
    LayerMask layers;
    std::string cast_hit;  // "" for none
    std::vector<std::string> ray_hits, overlaps;
    uint64_t cast_tests;  // the start overlap and the sweep, one per part
  } cases[] = {
      {LayerMask::everything(), "Bot", {"Armour", "Bot"}, {"Armour"}, 4},
      {LayerMask::of({0}), "Bot", {"Bot"}, {}, 2},
      {LayerMask::of({6}), "", {"Armour"}, {"Armour"}, 2},
      {LayerMask::of({3}), "", {}, {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cast_hit + " " + testing::PrintToString(c.ray_hits));
    // The counter keeps running, so the cost of one cast is the difference, read before the next
    // query.
    const uint64_t before = physics->narrow_phase_tests();
    auto hit = physics->sphere_cast({0, 0, 0}, 0.25f, {0, 0, 1}, Physics::kNoLimit, c.layers);
    EXPECT_EQ(physics->narrow_phase_tests() - before, c.cast_tests);
    EXPECT_EQ(hit ? hit->collider->object().name() : "", c.cast_hit);
    if (hit) {
      EXPECT_NEAR(hit->distance, 4.25f, 0.05f);  // within the box's margin
    }
    EXPECT_THAT(names(physics->raycast_all({0, 0, -5}, {0, 0, 1}, Physics::kNoLimit, c.layers)),
                ElementsAreArray(c.ray_hits));
    EXPECT_EQ(first({0, 0, -5}, {0, 0, 1}, Physics::kNoLimit, c.layers),
              c.ray_hits.empty() ? "" : c.ray_hits.front());
    EXPECT_THAT(names(physics->overlap_sphere({0, 0, 0}, 0.5f, c.layers)),
                ElementsAreArray(c.overlaps));
    // Starting at z -5, outside Armour, the same kind of cast reports it, so the list matches the
    // ray's.
    EXPECT_THAT(
        names(physics->sphere_cast_all({0, 0, -5}, 0.25f, {0, 0, 1}, Physics::kNoLimit, c.layers)),
        ElementsAreArray(c.ray_hits));
  }
}

// The player's ground check: a sphere from inside its own capsule, down to the floor.
TEST_F(PhysicsQueries, ACastFromInsideAnExcludedBodyTestsOnlyWhatIsBeyondIt) {
  add("Floor", {0, -1.5f, 0}).set_size({10, 1, 10});
  Object& walker = world.create_object("Walker");
  walker.set_layer(11);
  walker.add_component<Rigidbody>()->set_kinematic(true);
  walker.add_component<CapsuleCollider>();
  LayerMask ground = LayerMask::everything();
  // Clears the walker's own layer, one bit per layer.
  ground.bits &= ~(1u << 11);

  const uint64_t before = physics->narrow_phase_tests();
  auto hit = physics->sphere_cast({0, 0, 0}, 0.4f, {0, -1, 0}, 2.f, ground);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider->object().name(), "Floor");
  // The floor's top is at y -1 and the sphere stops one radius above it: 1 - 0.4 = 0.6.
  EXPECT_NEAR(hit->distance, 0.6f, 1e-3f);
  EXPECT_EQ(physics->narrow_phase_tests() - before, 1u);  // the floor, once

  // Letting the capsule in costs a start overlap and a sweep against it, for the same hit.
  const uint64_t with_self = physics->narrow_phase_tests();
  hit = physics->sphere_cast({0, 0, 0}, 0.4f, {0, -1, 0}, 2.f);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider->object().name(), "Floor");
  // One test for the floor as before, plus two for the capsule.
  EXPECT_EQ(physics->narrow_phase_tests() - with_self, 3u);
}

TEST_F(PhysicsQueries, MeshCollidersAreHitOnTheirTriangles) {
  MeshCollider& mesh = add<MeshCollider>("Slope", {0, 0, 0});
  // A quad rising from y 0 at z 0 to y 2 at z 4.
  mesh.set_mesh({{-2, 0, 0}, {2, 0, 0}, {2, 2, 4}, {-2, 2, 4}}, {0, 2, 1, 0, 3, 2});
  auto hit = physics->raycast({0, 5, 2}, {0, -1, 0});
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->point.y, 1.f, 1e-3f);
  EXPECT_NEAR(hit->normal.y, 2.f / std::sqrt(5.f), 1e-3f);
  EXPECT_NEAR(hit->normal.z, -1.f / std::sqrt(5.f), 1e-3f);
  // From below the normal still faces the ray.
  EXPECT_LT(physics->raycast({0, -5, 2}, {0, 1, 0})->normal.y, 0.f);

  // Two vertices allow the indices 0 and 1, so 2 is refused. The earlier quad must not linger
  // either: the ray that hit it now finds nothing.
  mesh.set_mesh({{0, 0, 0}, {1, 0, 0}}, {0, 1, 2});
  EXPECT_FALSE(physics->raycast({0, 5, 2}, {0, -1, 0}));
  EXPECT_TRUE(
      world.log().contains("MeshCollider on 'Slope': index 2 is out of range; it takes no part"));
}

}  // namespace
}  // namespace zx::test
