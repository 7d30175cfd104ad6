/*
 * Small worlds are built in code, and what the physics code derives from their colliders is
 * compared with figures worked out by hand. For the 3D shapes the path runs from colliders through
 * collect_static_geometry into a triangle soup, which is then cut into single triangles and
 * measured for position, winding and count. Other tests read bounds, rectangle distances and layer
 * rules directly. The arena test and the layer file test also read the shipped content, so editing
 * that content can make them fail.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/physics/box_collider.h"
#include "platform/physics/box_collider_2d.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/geometry.h"
#include "platform/physics/layer_matrix.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/physics_registration.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"
#include "platform/render/render_registration.h"
#include "platform/scene/content_check.h"
#include "platform/scene/scene_manager.h"
#include "tests/test_components.h"

namespace zx::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Returns the new component rather than its object, so a call can be chained straight into a
// setter, or through object() to the things beside it.
template <class C>
C& add(World& w, const std::string& name, const glm::vec3& position, int layer = 0) {
  Object& o = w.create_object(name);
  o.transform().set_position(position);
  o.set_layer(layer);
  return *o.add_component<C>();
}

// The normal is not scaled to length 1. Its length is twice the triangle's area, so a triangle
// without area gives zero and fails any check that asks for a positive dot product.
struct Triangle {
  glm::vec3 a, b, c;
  glm::vec3 normal() const { return glm::cross(b - a, c - a); }
  glm::vec3 centroid() const { return (a + b + c) / 3.f; }
};

// Comparing i + 2 with the size drops an incomplete triple at the end: 7 indices give 2 triangles.
// The checked at() turns an index outside the vertex list into an exception instead of a wrong
// read.
std::vector<Triangle> triangles(const TriangleSoup& s) {
  std::vector<Triangle> out;
  for (size_t i = 0; i + 2 < s.indices.size(); i += 3)
    out.push_back({s.vertices.at(s.indices[i]), s.vertices.at(s.indices[i + 1]),
                   s.vertices.at(s.indices[i + 2])});
  return out;
}

// Each box after the first differs from it in one respect that should keep it out, and they stand
// 5 apart, so a vertex from the wrong box shows up by its distance from the origin.
TEST(PhysicsShapes, StaticGeometryTakesSolidStaticCollidersOnly) {
  World w;
  add<BoxCollider>(w, "Box", {0, 0, 0});
  add<BoxCollider>(w, "Trigger", {5, 0, 0}).set_trigger(true);
  add<BoxCollider>(w, "Masked", {10, 0, 0}, 4);
  add<BoxCollider>(w, "Disabled", {15, 0, 0}).set_enabled(false);
  add<BoxCollider>(w, "Inactive", {20, 0, 0}).object().set_active(false);
  add<BoxCollider>(w, "Moving", {25, 0, 0}).object().add_component<Rigidbody>();
  const TriangleSoup soup = collect_static_geometry(w, LayerMask::of({0}));
  // One box is 6 faces of 2 triangles with 3 indices each, which makes 36.
  EXPECT_EQ(soup.indices.size(), 36u);
  // A corner of a unit box is sqrt(3) / 2 = 0.866 from its centre, while the nearest other box
  // begins 4.5 away.
  for (const glm::vec3& v : soup.vertices) EXPECT_LE(glm::length(v), 0.87f);  // "Box" only
  // With the masked layer too, and the Rigidbody disabled, both boxes join.
  w.find("Moving")->get_component<Rigidbody>()->set_enabled(false);
  // The three are Box, Masked and Moving. The trigger, the disabled collider and the inactive
  // object stay out even when the mask admits every layer.
  EXPECT_EQ(collect_static_geometry(w, LayerMask::everything()).indices.size(), 3 * 36u);
}

TEST(PhysicsShapes, GeneratedTrianglesLieOnTheShapeAndFaceOut) {
  World w;
  BoxCollider& box = add<BoxCollider>(w, "Box", {1, 2, 3});
  box.set_size({2, 4, 6});
  // The centre is an offset in the box's own space. It lies on the axis of the 30 degree turn, so
  // the turn leaves it alone and the world centre is (1, 3, 3).
  box.set_center({0, 1, 0});
  box.object().transform().set_euler_angles({0, 30, 0});
  SphereCollider& ball = add<SphereCollider>(w, "Ball", {-5, 0, 0});
  ball.set_radius(0.5f);
  ball.object().transform().set_local_scale({2, 1, 1});  // the largest axis scales it
  CapsuleCollider& pill = add<CapsuleCollider>(w, "Pill", {0, 0, 10});
  pill.set_direction(0);
  pill.set_height(3.f);

  // Distance from the surface of each solid, and its centre.
  const glm::quat box_rot = box.object().transform().rotation();
  const glm::vec3 box_center = box.object().transform().transform_point(box.center());
  // The point is turned back into the box's axes and the half size taken off. The largest
  // component is then 0 on a face, edge or corner and negative inside. The box has no scale, so
  // its size is used as it is.
  auto off_box = [&](const glm::vec3& p) {
    const glm::vec3 l = glm::abs(glm::inverse(box_rot) * (p - box_center)) - box.size() * 0.5f;
    return std::max({l.x, l.y, l.z});
  };
  auto off_ball = [](const glm::vec3& p) { return glm::length(p - glm::vec3(-5, 0, 0)) - 1.f; };
  auto off_pill = [](const glm::vec3& p) {
    // The height of 3 includes both round ends of radius 0.5, so the core segment reaches 3 / 2 -
    // 0.5 = 1 to each side along x. Clamping x finds the segment's nearest point.
    const glm::vec3 q(std::clamp(p.x, -1.f, 1.f), 0, 10);
    return glm::length(p - q) - 0.5f;
  };
  const struct {
    const char* name;
    std::function<float(const glm::vec3&)> off;
    glm::vec3 center;
    size_t min_triangles;
  } shapes[] = {{"Box", off_box, box_center, 12},
                {"Ball", off_ball, {-5, 0, 0}, 30},
                {"Pill", off_pill, {0, 0, 10}, 40}};
  for (const auto& s : shapes) {
    SCOPED_TRACE(s.name);
    // One shape is active at a time, so each triangle in the soup belongs to the shape under test.
    // After the first round two of them are inactive, and the lookup has to find those as well.
    for (const char* other : {"Box", "Ball", "Pill"})
      w.find(other, true)->set_active(std::string(other) == s.name);
    const auto tris = triangles(collect_static_geometry(w, LayerMask::everything()));
    EXPECT_GE(tris.size(), s.min_triangles);
    if (std::string(s.name) == "Box") {
      EXPECT_EQ(tris.size(), 12u);
    }
    for (const Triangle& t : tris) {
      for (const glm::vec3& v : {t.a, t.b, t.c}) EXPECT_NEAR(s.off(v), 0.f, 1e-4f);
      // The centre lies inside a convex solid, so an outward normal points the same way as the
      // line from that centre to the triangle. Reversed winding makes the product negative.
      EXPECT_GT(glm::dot(t.normal(), t.centroid() - s.center), 0.f);
    }
  }
}

// Vertices are scaled first and moved afterwards: (0, 0, 1) doubles to (0, 0, 2) and then rises to
// (0, 1, 2). Index order must survive, since it decides which way the triangle faces.
TEST(PhysicsShapes, MeshGeometryIsPassedOnAsItIs) {
  World w;
  MeshCollider& mesh = add<MeshCollider>(w, "Mesh", {0, 1, 0});
  mesh.vertices = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
  mesh.indices = {0, 1, 2};
  mesh.object().transform().set_local_scale({2, 2, 2});
  const TriangleSoup soup = collect_static_geometry(w, LayerMask::everything());
  EXPECT_THAT(soup.vertices,
              ElementsAre(glm::vec3(0, 1, 0), glm::vec3(0, 1, 2), glm::vec3(2, 1, 0)));
  EXPECT_THAT(soup.indices, ElementsAre(0, 1, 2));
  EXPECT_GT(triangles(soup)[0].normal().y, 0.f);
  // Three vertices allow the indices 0 to 2. With a 3 among them the mesh contributes no indices
  // at all.
  mesh.indices = {0, 1, 3};
  EXPECT_THAT(collect_static_geometry(w, LayerMask::everything()).indices, IsEmpty());
}

TEST(PhysicsShapes, ArenaGroundTopsAtZeroForNavigation) {
  register_physics_components(registry());
  register_render_components(registry());
  World w;
  w.set_scenes(std::make_unique<SceneManager>(w, ZORVEX_SOURCE_CONTENT));
  ASSERT_TRUE(w.scenes().load_now("arena"));
  const auto tris = triangles(collect_static_geometry(w, LayerMask::of({0})));
  // The start values lie far outside the arena, so the first vertex replaces them. If no vertex
  // passes the filter below, top stays at -1e9 and the check on it fails.
  float top = -1e9f;
  glm::vec3 lo(1e9f), hi(-1e9f);
  for (const Triangle& t : tris)
    for (const glm::vec3& v : {t.a, t.b, t.c}) {
      lo = glm::min(lo, v);
      hi = glm::max(hi, v);
      // Counts only vertices of upward-facing triangles that lie more than a unit inside the rim
      // at 30 and below 0.5, which leaves out the higher tops that reach up to 3.
      if (std::fabs(v.x) < 29 && std::fabs(v.z) < 29 && t.normal().y > 0.f && v.y < 0.5f)
        top = std::max(top, v.y);
    }
  EXPECT_NEAR(top, 0.f, 1e-4f);
  EXPECT_EQ(lo, glm::vec3(-30, -1, -30));
  EXPECT_EQ(hi.y, 3.f);
  EXPECT_EQ(w.find("Ground")->get_component<BoxCollider>()->bounds().top(), 0.f);
}

TEST(PhysicsShapes, BoundsFollowScaleAndRotation) {
  World w;
  BoxCollider& box = add<BoxCollider>(w, "Box", {1, 0, 0});
  box.object().transform().set_euler_angles({0, 45, 0});
  box.object().transform().set_local_scale({2, 1, 2});
  const Bounds b = box.bounds();
  // Scaling makes the half sides 1 and 1 in x and z. Turned by 45 degrees they reach cos 45 + sin
  // 45 = sqrt(2) along x.
  EXPECT_NEAR(b.extents().x, std::sqrt(2.f), 1e-5f);
  EXPECT_NEAR(b.extents().y, 0.5f, 1e-5f);
  EXPECT_NEAR(b.center().x, 1.f, 1e-5f);
  CapsuleCollider& pill = add<CapsuleCollider>(w, "Pill", {0, 5, 0});
  pill.set_center({0, 1, 0});
  EXPECT_NEAR(pill.bounds().top(), 7.f, 1e-5f);
  EXPECT_NEAR(pill.bounds().bottom(), 5.f, 1e-5f);
  // This point is 0.57 from the capsule's axis, outside its radius of 0.5, yet inside the bounds,
  // because the bounds are a box around the capsule.
  EXPECT_TRUE(pill.bounds().contains({0.4f, 6, 0.4f}));
  EXPECT_FALSE(pill.bounds().contains({0.6f, 6, 0}));
}

TEST(PhysicsShapes, RectangleDistances) {
  World w;
  auto rect = [&](const glm::vec2& at, const glm::vec2& size, float turn = 0.f) -> BoxCollider2D& {
    Object& o = w.create_object("R");
    o.transform().set_position({at, 0});
    o.transform().set_euler_angles({0, 0, turn});
    auto* r = o.add_component<BoxCollider2D>();
    r->size = size;
    return *r;
  };
  // Distances are signed: a gap is positive and an overlap is the shortest push that separates the
  // two, negated. At (1.5, 0.5) the overlap is 0.5 in x and 1.5 in y, so the result is -0.5.
  // Touching edges give 0 and already count as overlapped.
  const struct {
    glm::vec2 at, size;
    float turn;
    float distance;
    bool overlapped;
  } cases[] = {
      {{3, 0}, {2, 2}, 0, 1.f, false},                    // side by side
      {{2, 0}, {2, 2}, 0, 0.f, true},                     // edges touching
      {{1.5f, 0.5f}, {2, 2}, 0, -0.5f, true},             // overlapping by half a unit
      {{3, 3}, {2, 2}, 0, std::sqrt(2.f), false},         // corner to corner
      {{3, 0}, {2, 2}, 45, 2.f - std::sqrt(2.f), false},  // a diamond's tip
      {{0, 0}, {0.5f, 0.5f}, 0, -1.25f, true},            // inside: 1.25 to push it out
  };
  BoxCollider2D& base = rect({0, 0}, {2, 2});
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y << " turn " << c.turn);
    BoxCollider2D& other = rect(c.at, c.size, c.turn);
    const RectDistance d = distance(base, other);
    EXPECT_NEAR(d.distance, c.distance, 1e-4f);
    EXPECT_EQ(d.is_overlapped, c.overlapped);
    EXPECT_NEAR(distance(other, base).distance, c.distance, 1e-4f);
    other.object().set_active(false);
  }
  // Offset and scale count in the object's space.
  BoxCollider2D& scaled = rect({5, 0}, {1, 1});
  scaled.offset = {1, 0};
  scaled.object().transform().set_local_scale({2, 2, 1});
  // The offset of 1 doubles, so the centre is at 5 + 2 = 7. Half of the doubled width and half of
  // the base are 1 each, which leaves 5.
  EXPECT_NEAR(distance(base, scaled).distance, 5.f + 2.f - 1.f - 1.f, 1e-4f);
}

TEST(PhysicsShapes, LayerFilesAreCheckedWithTheContent) {
  register_physics_components(registry());
  // The whole list is compared, order included. One bad pair does not stop the check of the next,
  // and a layer paired with itself is valid.
  const struct {
    const char* text;
    std::vector<std::string> problems;
  } cases[] = {
      {R"({"ignore": [[1, 2], [31, 31]]})", {}},
      {R"({"ignore": [[1, 2, 3], [-1, 0], ["a", 1]]})",
       {"physics/layers.json: ignore[0]: expected two layers, each 0..31",
        "physics/layers.json: ignore[1]: expected two layers, each 0..31",
        "physics/layers.json: ignore[2]: expected two layers, each 0..31"}},
      {R"({"ignore": {"1": 2}, "names": []})",
       {"physics/layers.json: names: unknown key",
        "physics/layers.json: ignore: expected an array of layer pairs"}},
      {R"([])", {"physics/layers.json: expected an object"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TempContent content;
    content.write("physics/layers.json", c.text);
    std::vector<std::string> problems;
    for (const ContentProblem& p : check_content(content.dir())) problems.push_back(p.text());
    EXPECT_EQ(problems, c.problems);
  }
  std::vector<ContentProblem> problems;
  const auto m = LayerMatrix::parse(Json::parse(R"({"ignore": [[3, 9]]})"), "x", problems);
  ASSERT_TRUE(m);
  // The file names the pair as 3, 9 and the query asks for 9, 3, so a rule has to hold in both
  // directions.
  EXPECT_FALSE(m->collide(9, 3));
  EXPECT_TRUE(m->collide(3, 3));
  // The shipped content passes.
  std::vector<std::string> shipped;
  register_render_components(registry());
  for (const ContentProblem& p : check_content(ZORVEX_SOURCE_CONTENT))
    if (p.file.rfind("physics/", 0) == 0 || p.file.find("arena") != std::string::npos)
      shipped.push_back(p.text());
  EXPECT_THAT(shipped, IsEmpty());
}

}  // namespace
}  // namespace zx::test
