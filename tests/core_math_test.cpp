/*
 * Checks the geometry and number helpers of the engine core against values worked out by hand:
 * transform poses through parents, Euler angle conversion, interpolation, damping and seeded
 * random ranges. Vectors are compared by component within a tolerance and rotations by the angle
 * between them, since rounding rules out exact equality. Many cases sit at edges, such as zero
 * vectors, factors outside 0 to 1 and empty or reversed ranges, and fix the result that callers
 * get there.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/core/math.h"
#include "platform/core/random.h"
#include "platform/core/world.h"

namespace zx {
namespace {

// A failed check is reported at these lines, not at the caller's, so the values in the message are
// what identifies the case.
void expect_vec(const glm::vec3& a, const glm::vec3& b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

TEST(Transform, WorldPoseThroughParentsAndKeepWorldPoseReparenting) {
  World w;
  Object& parent = w.create_object("P");
  Object& child = w.create_object("C", &parent.transform());
  parent.transform().set_position({10, 0, 0});
  parent.transform().set_euler_angles({0, 90, 0});
  parent.transform().set_local_scale({2, 2, 2});
  child.transform().set_local_position({0, 0, 1});
  // Yaw 90 turns forward (+z) to +x; scale 2 doubles the offset.
  expect_vec(child.transform().position(), {12, 0, 0});
  expect_vec(child.transform().forward(), {1, 0, 0});
  // Direction, vector and point differ in what they apply: a direction is rotated only, a vector
  // is also scaled, and a point is moved as well. The inverse takes (12, 0, 0) back by subtracting
  // 10, undoing the yaw to get (0, 0, 2) and halving it.
  expect_vec(parent.transform().transform_direction({0, 0, 1}), {1, 0, 0});
  expect_vec(parent.transform().transform_vector({0, 0, 1}), {2, 0, 0});
  expect_vec(parent.transform().inverse_transform_point({12, 0, 0}), {0, 0, 1});

  Object& other = w.create_object("O");
  other.transform().set_position({0, 5, 0});
  const glm::vec3 before = child.transform().position();
  const glm::quat rot = child.transform().rotation();
  // By default the world pose is kept, so the local values must change to suit the new parent. The
  // scale of 2 that came from P has to survive under O, which has none of its own.
  child.transform().set_parent(&other.transform());
  expect_vec(child.transform().position(), before);
  EXPECT_NEAR(angle_between(child.transform().rotation(), rot), 0.f, 1e-2f);
  expect_vec(child.transform().lossy_scale(), {2, 2, 2});
  EXPECT_EQ(child.path(), "O/C");
  // With false the local values are kept instead. Without a parent, they are then the world values
  // too.
  child.transform().set_parent(nullptr, false);
  expect_vec(child.transform().position(), child.transform().local_position());
  EXPECT_EQ(w.find("C"), &child);
}

TEST(Transform, LookAtAndAxes) {
  World w;
  Object& o = w.create_object("O");
  o.transform().set_position({1, 1, 1});
  o.transform().look_at({1, 1, 5});
  expect_vec(o.transform().forward(), {0, 0, 1});
  o.transform().look_at({5, 1, 1});
  expect_vec(o.transform().forward(), {1, 0, 0});
  // Facing +x is a yaw of 90 degrees, which carries the right axis from +x to -z and leaves up
  // alone.
  expect_vec(o.transform().right(), {0, 0, -1});
  expect_vec(o.transform().up(), {0, 1, 0});
  const glm::quat before = o.transform().rotation();
  o.transform().look_at(o.transform().position());  // nothing to face: unchanged
  EXPECT_NEAR(angle_between(o.transform().rotation(), before), 0.f, 1e-3f);
}

TEST(Math, EulerAnglesRoundTrip) {
  const glm::vec3 cases[] = {{0, 0, 0}, {10, 20, 30}, {350, 45, 0}, {0, 270, 90}, {80, 180, 10}};
  for (const auto& e : cases) {
    const glm::vec3 back = to_euler(from_euler(e));
    // Compared as rotations first, since different angle triples can describe the same rotation.
    EXPECT_NEAR(angle_between(from_euler(back), from_euler(e)), 0.f, 0.05f)
        << e.x << "," << e.y << "," << e.z;
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(std::fmod(back[i] - e[i] + 720.f, 360.f), 0.f, 0.05f);
  }
  // Pitch down is positive x.
  expect_vec(from_euler({90, 0, 0}) * kForward, {0, -1, 0});
}

TEST(Math, Helpers) {
  EXPECT_EQ(move_towards(0.f, 10.f, 3.f), 3.f);
  // Stops at the target: 9 + 3 would overshoot to 12.
  EXPECT_EQ(move_towards(9.f, 10.f, 3.f), 10.f);
  expect_vec(move_towards(glm::vec3(0), glm::vec3(0, 0, 10), 4.f), {0, 0, 4});
  // Takes the short way across the wrap, +20 rather than -340.
  EXPECT_NEAR(delta_angle(350.f, 10.f), 20.f, 1e-4f);
  EXPECT_NEAR(move_towards_angle(350.f, 10.f, 5.f), 355.f, 1e-4f);
  // The factor is clamped to 0..1, so 2 gives the end value and -1 the start value.
  EXPECT_EQ(lerp(0.f, 10.f, 2.f), 10.f);
  EXPECT_EQ(lerp(0.f, 10.f, -1.f), 0.f);
  EXPECT_NEAR(angle_between(glm::vec3(1, 0, 0), glm::vec3(0, 1, 0)), 90.f, 1e-4f);
  // A zero vector has no direction; the answer is 0 rather than NaN.
  EXPECT_EQ(angle_between(glm::vec3(0), glm::vec3(0, 1, 0)), 0.f);

  // smooth_damp reads and updates this velocity, so a caller must keep it between calls. Snapping
  // to the target also resets it to zero.
  float v = 3.f;
  EXPECT_EQ(smooth_damp(1.f, 5.f, v, 0.f, 0.016f), 5.f);  // no smoothing time: snap
  EXPECT_EQ(v, 0.f);
  float x = 0.f;
  v = 0.f;
  // Ten seconds of frames against a smoothing time of 0.3 s leave ample time to settle.
  for (int i = 0; i < 600; ++i) x = smooth_damp(x, 5.f, v, 0.3f, 1.f / 60.f);
  EXPECT_NEAR(x, 5.f, 1e-3f);
  glm::vec3 vv(0.f);
  expect_vec(smooth_damp(glm::vec3(0), glm::vec3(1), vv, 0.f, 0.1f), glm::vec3(1));

  const glm::quat prev = from_euler({0, 45, 0});
  // A zero direction can't be faced, so the fallback rotation comes back unchanged.
  EXPECT_EQ(look_rotation(glm::vec3(0), kUp, prev), prev);
  // Looking along the up axis leaves no sideways direction to derive from the two.
  expect_vec(look_rotation({0, 1, 0}) * kForward, {0, 1, 0});  // straight up still works
  const glm::quat a = from_euler({0, 0, 0}), b = from_euler({0, 90, 0});
  EXPECT_NEAR(angle_between(slerp(a, b, 0.5f), from_euler({0, 45, 0})), 0.f, 1e-2f);
  EXPECT_NEAR(angle_between(slerp(a, b, 3.f), b), 0.f, 1e-2f);
}

TEST(Random, BoundsAndRepeatability) {
  Random r(42);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    const int v = r.range(3, 7);
    ASSERT_GE(v, 3);
    ASSERT_LT(v, 7);
    seen.insert(v);
  }
  // The upper bound is excluded for ints: the values are 3, 4, 5 and 6, and 2000 draws are plenty
  // to see them all.
  EXPECT_EQ(seen.size(), 4u);
  // An empty or reversed int range returns its first argument.
  EXPECT_EQ(r.range(5, 5), 5);
  EXPECT_EQ(r.range(5, 2), 5);
  for (int i = 0; i < 20000; ++i) {
    const float f = r.range(0.f, 1.f);
    ASSERT_GE(f, 0.f);
    ASSERT_LE(f, 1.f);
    const float g = r.range(2.f, -2.f);  // bounds in either order
    ASSERT_GE(g, -2.f);
    ASSERT_LE(g, 2.f);
  }
  EXPECT_EQ(r.range(2.5f, 2.5f), 2.5f);
  Random a(7), b(7), c(8);
  bool differs = false;
  for (int i = 0; i < 100; ++i) {
    const int x = a.range(0, 1000);
    EXPECT_EQ(x, b.range(0, 1000));
    // A draw is taken from c in each round whether or not a difference was already found. One
    // mismatch in 100 is enough, as two seeds may agree now and then.
    differs |= x != c.range(0, 1000);
  }
  EXPECT_TRUE(differs);
}

}  // namespace
}  // namespace zx
