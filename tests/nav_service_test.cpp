/*
 * Checks navigation in three layers: the mesh builder, the service with its cache, and scenes that
 * bring their own colliders. The builder tests turn the yard's triangles into data with
 * build_nav_mesh, load that as a NavMesh and query it directly. The cache tests go through
 * NavService::build and read build_count and cache_hits to tell a fresh mesh from a reused one; a
 * new World forgets the meshes in memory, so a hit there must come from the folder. The scene
 * tests let load_now trigger the build, so settings have to be in place before it.
 */
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/core/world.h"
#include "platform/nav/nav_geometry.h"
#include "platform/nav/nav_mesh.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/nav/nav_mesh_builder.h"
#include "platform/nav/nav_registration.h"
#include "platform/nav/nav_service.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_registration.h"
#include "platform/render/render_registration.h"
#include "platform/scene/scene_manager.h"
#include "tests/test_components.h"

namespace zx {
namespace {

// A 20 x 20 m yard: a wall across the middle with a 5 m gap at the +x end, a platform
// reached by a ramp, and an island beyond a 2 m ditch.
NavGeometry yard() {
  // The numbers below are used throughout the tests. The wall spans x from -10 to 5 at z = 0, the
  // platform top is at y = 1, and the ground ends at x = 10 while the island begins at x = 12.
  NavGeometry g;
  g.add_quad({-10, 0, -10}, {-10, 0, 10}, {10, 0, 10}, {10, 0, -10});
  g.add_box({-10, 0, -0.25f}, {5, 2, 0.25f});
  g.add_box({-9, 0, 4}, {-5, 1, 9});
  // The ramp drops 1 m over 3 m, from the platform edge at x = -5 to the ground at x = -2, a slope
  // of about 18 degrees.
  g.add_quad({-5, 1, 4}, {-5, 1, 9}, {-2, 0, 9}, {-2, 0, 4});
  g.add_quad({12, 0, -2}, {12, 0, 2}, {16, 0, 2}, {16, 0, -2});
  return g;
}

// A failed build is only recorded here, since EXPECT does not stop the test. Callers therefore
// assert the returned pointer before using it.
std::unique_ptr<NavMesh> load_yard(NavGeometry g = yard()) {
  const NavBuildResult built = build_nav_mesh(g.vertices, g.indices, NavSettings{});
  EXPECT_TRUE(built.ok()) << built.error;
  return NavMesh::load(built.data);
}

TEST(NavMeshBuild, SamplesKeepClearOfWallsAndFollowTheSurface) {
  const auto mesh = load_yard();
  ASSERT_TRUE(mesh);
  EXPECT_GT(mesh->polygon_count(), 0);

  // A point in the middle of the wall is 0.25 m from its face, and the mesh keeps another 0.35 m
  // away, so the nearest mesh is at least 0.6 m off. A reach of 0.3 m finds nothing there and 1.2
  // m is enough.
  struct Case {
    const char* what;
    glm::vec3 point;
    float max_distance;
    bool found;
    float y;  // expected height when found
    float tolerance;
  };
  // The ground is exact; over the ramp and the platform next to it the height is as good as
  // the voxels: up to a cell height, plus the slope across one cell.
  const Case cases[] = {
      {"open floor", {0, 0, -5}, 0.5f, true, 0.f, 0.01f},
      {"inside the wall, radius too small", {0, 0, 0}, 0.3f, false, 0.f, 0.f},
      {"inside the wall, radius enough", {0, 0, 0}, 1.2f, true, 0.f, 0.01f},
      {"too far above the floor", {0, 3, -5}, 0.5f, false, 0.f, 0.f},
      {"platform top", {-7, 1, 6.5f}, 0.5f, true, 1.f, 0.1f},
      {"half way up the ramp", {-3.5f, 0.5f, 6.5f}, 0.5f, true, 0.5f, 0.17f},
      {"island", {14, 0, 0}, 0.5f, true, 0.f, 0.01f},
      {"outside the yard", {0, 0, 30}, 2.f, false, 0.f, 0.f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto p = mesh->sample_position(c.point, c.max_distance);
    ASSERT_EQ(p.has_value(), c.found);
    if (!p) continue;
    // The answer may be moved from the asked point, but not beyond the reach that was given.
    EXPECT_LE(glm::distance(*p, c.point), c.max_distance);
    EXPECT_NEAR(p->y, c.y, c.tolerance);
    // The agent radius is kept free on both sides of the 0.5 m wall.
    if (std::fabs(c.point.x) < 4.f) {
      // The x filter keeps to points beside the wall, which ends at x = 5. The ramp point passes
      // it too and meets the bound easily at z = 6.5.
      EXPECT_GE(std::fabs(p->z), 0.25f + 0.35f);
    }
  }
}

TEST(NavMeshBuild, PathsGoAroundTheWallAndEndShortOfTheIsland) {
  const auto mesh = load_yard();
  ASSERT_TRUE(mesh);
  const glm::vec3 ext(5.f);

  const NavPath around = mesh->calculate_path({0, 0, -5}, {0, 0, 5}, ext);
  ASSERT_EQ(around.status, NavPathStatus::Complete);
  // Start, end and at least one bend between them, as the wall blocks the straight line.
  ASSERT_GE(around.corners.size(), 3u);
  EXPECT_LT(glm::distance(around.corners.front(), glm::vec3(0, 0, -5)), 0.01f);
  EXPECT_LT(glm::distance(around.corners.back(), glm::vec3(0, 0, 5)), 0.01f);
  float max_x = -1e9f;
  for (auto& c : around.corners) max_x = std::max(max_x, c.x);
  EXPECT_GE(max_x, 5.f + 0.3f);  // rounds the wall's end, a radius clear of it
  // The bound is two straight legs round a point at x = 5.4: 2 x sqrt(29.16 + 25) is about 14.72,
  // less 0.1 of slack. A path through the wall would be only 10 m long.
  EXPECT_GT(around.length(), 2.f * std::sqrt(5.4f * 5.4f + 5.f * 5.f) - 0.1f);

  const NavPath up = mesh->calculate_path({0, 0, 5}, {-7, 1, 6.5f}, ext);
  EXPECT_EQ(up.status, NavPathStatus::Complete);
  EXPECT_NEAR(up.corners.back().y, 1.f, 0.15f);

  const NavPath ditch = mesh->calculate_path({0, 0, -5}, {14, 0, 0}, ext);
  ASSERT_EQ(ditch.status, NavPathStatus::Partial);
  // A goal that cannot be reached still gives a path, to the near side of the ditch. The ground
  // ends at x = 10 and the agent radius is kept free of that edge, so the last corner falls
  // between 9 and 10.
  EXPECT_LT(ditch.corners.back().x, 10.f);
  EXPECT_GT(ditch.corners.back().x, 9.f);

  // The goal is 30 m beyond the ground, far outside the 5 m extent, so there is no end point to
  // head for and the result is Invalid rather than Partial.
  EXPECT_EQ(mesh->calculate_path({0, 0, -5}, {0, 0, 40}, ext).status, NavPathStatus::Invalid);
}

TEST(NavMeshBuild, RaycastStopsAtTheWallEdge) {
  const auto mesh = load_yard();
  ASSERT_TRUE(mesh);
  const glm::vec3 ext(5.f);
  const auto hit = mesh->raycast({0, 0, -5}, {0, 0, 5}, ext);
  ASSERT_TRUE(hit);
  // The wall's half thickness and the radius, plus up to one cell of voxel rounding.
  EXPECT_LT(hit->position.z, -0.6f);
  EXPECT_GT(hit->position.z, -0.9f);
  // The ray starts at z = -5 and runs along +z, so the distance is the hit's z plus 5: a hit at z
  // = -0.7 would be 4.3 m away.
  EXPECT_NEAR(hit->distance, 5.f + hit->position.z, 1e-3f);
  // The normal points back towards the start of the ray.
  EXPECT_NEAR(hit->normal.z, -1.f, 0.01f);
  // An empty result means the way is clear to the end point.
  EXPECT_FALSE(mesh->raycast({0, 0, -5}, {3, 0, -5}, ext));
}

TEST(NavMeshBuild, WindingOfTheSoupDoesNotMatter) {
  NavGeometry flipped = yard();
  // Swapping the last two indices of a triangle, say 0 1 2 into 0 2 1, turns it over without
  // moving a vertex.
  for (size_t i = 0; i < flipped.indices.size(); i += 3)
    std::swap(flipped.indices[i + 1], flipped.indices[i + 2]);
  const auto a = load_yard();
  const auto b = load_yard(flipped);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->polygon_count(), b->polygon_count());
  const glm::vec3 ext(5.f);
  EXPECT_FLOAT_EQ(a->calculate_path({0, 0, -5}, {-7, 1, 6.5f}, ext).length(),
                  b->calculate_path({0, 0, -5}, {-7, 1, 6.5f}, ext).length());
}

// Each case has one flaw, and the result must both fail and carry a message.
TEST(NavMeshBuild, RefusesBadInput) {
  NavGeometry wall;  // a lone vertical quad: nothing to stand on
  wall.add_quad({0, 0, 0}, {0, 2, 0}, {4, 2, 0}, {4, 0, 0});
  NavGeometry floor;
  floor.add_quad({0, 0, 0}, {0, 0, 4}, {4, 0, 4}, {4, 0, 0});
  NavSettings steep;
  // The only flaw of this case is the slope, as the floor it is used with builds under default
  // settings.
  steep.max_slope = 90.f;

  struct Case {
    const char* what;
    std::vector<glm::vec3> vertices;
    std::vector<int> indices;
    NavSettings settings;
  };
  const float nan = std::nanf("");
  const Case cases[] = {
      {"no triangles", {}, {}, {}},
      {"index out of range", floor.vertices, {0, 1, 9}, {}},
      {"negative index", floor.vertices, {0, -1, 2}, {}},
      {"not a whole triangle", floor.vertices, {0, 1}, {}},
      {"not finite", {{0, 0, 0}, {nan, 0, 1}, {1, 0, 0}}, {0, 1, 2}, {}},
      {"nothing walkable", wall.vertices, wall.indices, {}},
      {"slope out of range", floor.vertices, floor.indices, steep},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const NavBuildResult r = build_nav_mesh(c.vertices, c.indices, c.settings);
    EXPECT_FALSE(r.ok());
    EXPECT_FALSE(r.error.empty());
  }
  // The control: the same floor builds with default settings, so the refusals above come from the
  // flaws and not from the floor.
  EXPECT_TRUE(build_nav_mesh(floor.vertices, floor.indices, {}).ok());
}

// Gives each test a folder of its own, so meshes cannot leak from one test into another. The
// service uses it only after set_cache_dir.
class NavCache : public ::testing::Test {
 protected:
  NavCache() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "zx-navcache-XXXXXX").string();
    // mkdtemp replaces the X characters in place, which is why it gets the string's writable
    // buffer. The template has to end in six of them.
    dir_ = mkdtemp(tmpl.data());
  }
  ~NavCache() override {
    // Errors while cleaning up are dropped, because a destructor must not throw.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::filesystem::path dir_;
  NavGeometry geo_ = yard();
};

// No folder is set here, so the reuse happens in the memory of one service.
TEST_F(NavCache, SecondBuildOfTheSameInputReusesTheMesh) {
  World world;
  NavService& nav = world.add_service<NavService>(world);
  ASSERT_TRUE(nav.build("yard", geo_.vertices, geo_.indices));
  const float first = nav.calculate_path({0, 0, -5}, {0, 0, 5}).length();
  ASSERT_TRUE(nav.build("yard", geo_.vertices, geo_.indices));
  EXPECT_EQ(nav.build_count(), 1);
  EXPECT_EQ(nav.cache_hits(), 1);
  EXPECT_FLOAT_EQ(nav.calculate_path({0, 0, -5}, {0, 0, 5}).length(), first);

  // Anything that changes the mesh builds again: the scene, the triangles, the settings.
  ASSERT_TRUE(nav.build("other", geo_.vertices, geo_.indices));
  NavGeometry moved = geo_;
  // One centimetre on a single vertex is enough to count as other input.
  moved.vertices[0].y += 0.01f;
  ASSERT_TRUE(nav.build("yard", moved.vertices, moved.indices));
  NavSettings wide;
  wide.agent_radius = 0.8f;
  nav.set_settings(wide);
  ASSERT_TRUE(nav.build("yard", geo_.vertices, geo_.indices));
  // Four builds: the first yard, the other scene, the moved vertex and the wider agent. The hit
  // count stays at 1, so none of the last three was taken for a known mesh.
  EXPECT_EQ(nav.build_count(), 4);
  EXPECT_EQ(nav.cache_hits(), 1);
}

TEST_F(NavCache, FolderCarriesMeshesAcrossRunsAndDamagedFilesAreRebuilt) {
  float built_length = 0.f;
  {
    // The block ends the World, and with it the meshes it holds in memory, before the folder is
    // tried by another one.
    World world;
    NavService& nav = world.add_service<NavService>(world);
    nav.set_cache_dir(dir_);
    ASSERT_TRUE(nav.build("yard", geo_.vertices, geo_.indices));
    built_length = nav.calculate_path({0, 0, -5}, {0, 0, 5}).length();
    EXPECT_EQ(nav.build_count(), 1);
  }
  // This cache has no folder, so only the file name is of use. The key takes default settings,
  // which match because the services in this test leave theirs alone.
  const auto file =
      NavMeshCache{}.file_for(NavMeshCache::key("yard", geo_.vertices, geo_.indices, {}));
  ASSERT_TRUE(std::filesystem::exists(dir_ / file.filename()));
  {
    World world;
    NavService& nav = world.add_service<NavService>(world);
    nav.set_cache_dir(dir_);
    ASSERT_TRUE(nav.build("yard", geo_.vertices, geo_.indices));
    EXPECT_EQ(nav.build_count(), 0);
    EXPECT_EQ(nav.cache_hits(), 1);
    EXPECT_FLOAT_EQ(nav.calculate_path({0, 0, -5}, {0, 0, 5}).length(), built_length);
  }
  {
    // Opening for reading and writing keeps the content, so one byte is overwritten and the length
    // stays the same. The block closes the file before the next build reads it.
    std::fstream f(dir_ / file.filename(), std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(100);
    f.put('\x5a');
  }
  World world;
  NavService& nav = world.add_service<NavService>(world);
  nav.set_cache_dir(dir_);
  ASSERT_TRUE(nav.build("yard", geo_.vertices, geo_.indices));
  // The damaged file counts as a miss, not as an error: the build still succeeds and gives a path
  // of the same length.
  EXPECT_EQ(nav.build_count(), 1);
  EXPECT_FLOAT_EQ(nav.calculate_path({0, 0, -5}, {0, 0, 5}).length(), built_length);
}

// Every way a file in the folder can be wrong: each is rebuilt, never trusted, and the file
// is replaced by one the next run can use.
TEST_F(NavCache, BadFilesAreRebuiltAndReplaced) {
  const auto file = dir_ / NavMeshCache{}
                               .file_for(NavMeshCache::key("yard", geo_.vertices, geo_.indices, {}))
                               .filename();
  // A fresh World for each call means the mesh can only come from the file or from a build. Pass 1
  // when a build is expected and 0 for a load; the hit count must then be the other of the two.
  auto run = [&](int expected_builds) {
    World world;
    NavService& nav = world.add_service<NavService>(world);
    nav.set_cache_dir(dir_);
    EXPECT_TRUE(nav.build("yard", geo_.vertices, geo_.indices));
    EXPECT_EQ(nav.build_count(), expected_builds);
    EXPECT_EQ(nav.cache_hits(), 1 - expected_builds);
    const NavPath p = nav.calculate_path({0, 0, -5}, {0, 0, 5});
    EXPECT_EQ(p.status, NavPathStatus::Complete);
    return p;
  };
  // The folder is still empty, so this run builds the mesh and writes the good file that the cases
  // below are made from.
  const NavPath reference = run(1);
  std::string good;
  {
    std::ifstream in(file, std::ios::binary);
    good.assign(std::istreambuf_iterator<char>(in), {});
  }
  // The cases cut at byte 40, change byte 8 and subtract 40 from the size, which needs a file well
  // above that length.
  ASSERT_GT(good.size(), 200u);

  // Another mesh of the same scene: right header and checksum, other input.
  NavGeometry moved = geo_;
  moved.vertices[0].x -= 1.f;
  // These bytes are a complete, usable mesh. The case below puts them under the name of the
  // unmoved layout, so the loader has to notice that they belong to other input.
  std::string stale;
  {
    World world;
    NavService& nav = world.add_service<NavService>(world);
    nav.set_cache_dir(dir_);
    ASSERT_TRUE(nav.build("yard", moved.vertices, moved.indices));
    EXPECT_EQ(nav.build_count(), 1);
    std::ifstream in(
        nav.cache().file_for(NavMeshCache::key("yard", moved.vertices, moved.indices, {})),
        std::ios::binary);
    stale.assign(std::istreambuf_iterator<char>(in), {});
  }
  // Data our checks pass that Detour refuses: a valid file around bytes that are no mesh.
  std::string refused;
  {
    NavMeshCache writer;
    writer.set_dir(dir_);
    std::string error;
    // Stored under the yard's own key, this replaces the good file for the moment. The fill is as
    // long as what follows the first 40 bytes of the good file, so the size gives nothing away.
    writer.store(NavMeshCache::key("yard", geo_.vertices, geo_.indices, {}),
                 NavMeshData(good.size() - 40, 0x41), &error);
    ASSERT_EQ(error, "");
    std::ifstream in(file, std::ios::binary);
    refused.assign(std::istreambuf_iterator<char>(in), {});
  }
  std::string other_version = good;
  // XOR with a value other than zero is sure to change the byte, whatever the version is.
  other_version[8] ^= 0x7f;  // the version field follows the magic
  std::string flipped = good;
  flipped[good.size() / 2] ^= 0x01;

  struct Case {
    const char* what;
    std::string bytes;
  };
  // The cases change the length in both directions or keep it and change the content. The other
  // magic replaces the first 8 bytes with 8 different ones, so nothing after them moves.
  const Case cases[] = {
      {"empty", ""},
      {"header only", good.substr(0, 40)},
      {"truncated", good.substr(0, good.size() - 1)},
      {"trailing bytes", good + "x"},
      {"one bit flipped", flipped},
      {"other version", other_version},
      {"other magic", "ZXNAVC01" + good.substr(8)},
      {"stale", stale},
      {"refused by Detour", refused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The temporary stream is closed at the end of this statement, so the bytes are on disk before
    // the run opens the file.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << c.bytes;
    const NavPath rebuilt = run(1);
    EXPECT_EQ(rebuilt.corners, reference.corners);
    // Replaced: the next run loads it.
    const NavPath loaded = run(0);
    EXPECT_EQ(loaded.corners, reference.corners);
  }
  // Nothing but the one file per layout of the scene is left behind: the first and the moved.
  int files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir_)) ++files;
  // The bad files were replaced under the same name, so the count does not grow with the number of
  // cases.
  EXPECT_EQ(files, 2);
}

// A scene whose geometry differs from run to run keeps a mesh for each layout, the newest few:
// going back to an earlier layout loads it instead of building it again.
TEST_F(NavCache, EachLayoutOfASceneIsKeptUpToALimit) {
  // Adds a 1 m box outside the yard, 3 m further along x for each n: layout 0 has it at x = 20 to
  // 21, layout 1 at 23 to 24. The input differs each time while the yard stays the same.
  auto layout = [&](int n) {
    NavGeometry g = geo_;
    g.add_box({20.f + 3.f * n, 0.f, 20.f}, {21.f + 3.f * n, 1.f, 21.f});
    return g;
  };
  // Gives 1 when the mesh had to be built and 0 when the folder had it, as the World is new for
  // each call.
  auto builds = [&](const NavGeometry& g) {
    World world;
    NavService& nav = world.add_service<NavService>(world);
    nav.set_cache_dir(dir_);
    EXPECT_TRUE(nav.build("yard", g.vertices, g.indices));
    return nav.build_count();
  };
  EXPECT_EQ(builds(layout(0)), 1);
  EXPECT_EQ(builds(layout(1)), 1);
  EXPECT_EQ(builds(layout(0)), 0);
  EXPECT_EQ(builds(layout(1)), 0);
  const int kept = static_cast<int>(NavMeshCache::kLayoutsPerScene);
  // Layouts 0 and 1 are there already, so the loop brings the total to two more than the limit.
  // With a limit of 4 it would build layouts 2 to 5, and two files would have to go.
  for (int n = 2; n < kept + 2; ++n) EXPECT_EQ(builds(layout(n)), 1);
  int files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir_)) ++files;
  EXPECT_EQ(files, kept);
  // The layout built last must have survived the trimming.
  EXPECT_EQ(builds(layout(kept + 1)), 0);  // among the newest
}

TEST_F(NavCache, UnwritableFolderStillBuildsAndSaysSoOnce) {
  // A folder inside a plain file cannot be made, whoever runs the test.
  std::ofstream(dir_ / "plain") << "x";
  World world;
  NavService& nav = world.add_service<NavService>(world);
  nav.set_cache_dir(dir_ / "plain" / "navmesh");
  ASSERT_TRUE(nav.build("yard", geo_.vertices, geo_.indices));
  NavGeometry moved = geo_;
  moved.vertices[0].x -= 1.f;
  ASSERT_TRUE(nav.build("yard", moved.vertices, moved.indices));
  ASSERT_TRUE(nav.build("other", geo_.vertices, geo_.indices));
  // Failing to store a mesh does not fail the build: all three inputs gave a usable mesh.
  EXPECT_EQ(nav.build_count(), 3);
  EXPECT_TRUE(nav.has_mesh());
  int warnings = 0;
  for (const Log::Line& l : world.log().lines())
    if (l.text.starts_with("navigation: meshes are not kept on disk: ")) {
      EXPECT_EQ(l.level, LogLevel::Warning);
      ++warnings;
    }
  // Three meshes could not be written, yet the log has a single warning, so a bad folder does not
  // flood it.
  EXPECT_EQ(warnings, 1);
  // The meshes are still kept for this run.
  ASSERT_TRUE(nav.build("yard", geo_.vertices, geo_.indices));
  // The first yard comes back from memory although two other meshes were built since.
  EXPECT_EQ(nav.build_count(), 3);
}

TEST(NavServiceBuild, FailedBuildIsLoggedAndLeavesNoMesh) {
  World world;
  NavService& nav = world.add_service<NavService>(world);
  const NavGeometry geo = yard();
  // A good mesh comes first, so that has_mesh being false below shows that the failed build
  // dropped it instead of leaving an outdated one.
  ASSERT_TRUE(nav.build("yard", geo.vertices, geo.indices));
  EXPECT_FALSE(nav.build("broken", geo.vertices, std::vector<int>{0, 1, 99}));
  EXPECT_FALSE(nav.has_mesh());
  EXPECT_FALSE(nav.sample_position({0, 0, -5}, 1.f));
  // Queries without a mesh are allowed and answer with an empty or Invalid result.
  EXPECT_EQ(nav.calculate_path({0, 0, -5}, {0, 0, 5}).status, NavPathStatus::Invalid);
  EXPECT_TRUE(world.log().contains("navigation: scene 'broken': triangle index out of range"));
}

// A world with physics and navigation reading scenes from `content`.
struct SceneWorld {
  // Component types are registered and both services added before a scene is loaded, because
  // loading creates colliders and agents and triggers the mesh build.
  explicit SceneWorld(const std::filesystem::path& content) {
    register_physics_components(registry());
    register_nav_components(registry());
    register_render_components(registry());
    world.add_service<Physics>(world, content);
    nav = &world.add_service<NavService>(world);
    world.set_scenes(std::make_unique<SceneManager>(world, content));
  }
  World world;
  // Owned by the world; valid as long as this struct lives.
  NavService* nav = nullptr;
};

TEST(NavSceneLoad, WalkableLayersDecideWhatTheMeshIsCutFrom) {
  test::TempContent content;
  // A barrier on layer 8 closes the wall's gap.
  content.write("scenes/yard.json", R"({"objects": [
    {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]},
    {"name": "Wall", "position": [-2.5, 1, 0], "components": [{"type": "BoxCollider", "size": [15, 2, 0.5]}]},
    {"name": "Barrier", "layer": 8, "position": [7.5, 1, 0], "components": [{"type": "BoxCollider", "size": [5, 2, 0.5]}]},
    {"name": "Soldier", "position": [0, 0, -5], "components": [
      {"type": "NavMeshAgent", "speed": 5, "stopping_distance": 0.5, "update_rotation": false}]}
  ]})");
  // The wall covers x from -10 to 5 and the barrier from 5 to 10, so together they cut the ground
  // in two. Leaving out layer 8 removes the barrier from the mesh only, and the gap opens.
  struct Case {
    const char* what;
    LayerMask walkable;
    NavPathStatus across;
  };
  const Case cases[] = {
      {"every layer", LayerMask::everything(), NavPathStatus::Partial},
      {"barrier layer left out", LayerMask{~(1u << 8)}, NavPathStatus::Complete},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SceneWorld s(content.dir());
    NavSettings settings;
    settings.walkable_layers = c.walkable;
    // Has to come before load_now, which cuts the mesh with the settings it finds.
    s.nav->set_settings(settings);
    ASSERT_TRUE(s.world.scenes().load_now("yard"));
    ASSERT_TRUE(s.nav->has_mesh());
    EXPECT_EQ(s.nav->calculate_path({0, 0, -5}, {0, 0, 5}).status, c.across);

    // The scene's agent joined the mesh built after it was enabled, with its fields.
    auto* agent = s.world.find("Soldier")->get_component<NavMeshAgent>();
    ASSERT_TRUE(agent);
    EXPECT_FLOAT_EQ(agent->speed, 5.f);
    EXPECT_FALSE(agent->update_rotation);
    EXPECT_TRUE(agent->is_on_nav_mesh());
  }
}

TEST(NavSceneLoad, ArenaMeshIsBuiltOnceAndWalked) {
  SceneWorld s(ZORVEX_SOURCE_CONTENT);
  ASSERT_TRUE(s.world.scenes().load_now("arena"));
  NavService& nav = *s.nav;
  ASSERT_TRUE(nav.has_mesh());
  EXPECT_EQ(nav.build_count(), 1);

  // The fallback height of 99 turns a missing sample into a failed check instead of a read from an
  // empty optional.
  EXPECT_NEAR(nav.sample_position({0, 0, -20}, 0.5f).value_or(glm::vec3(99)).y, 0.f, 0.01f);
  EXPECT_NEAR(nav.sample_position({20, 2, -20}, 0.5f).value_or(glm::vec3(99)).y, 2.f, 0.1f);
  EXPECT_FALSE(nav.sample_position({-10, 1, -10}, 0.5f));  // inside the crate

  // North and south meet only through the gap between the inner walls.
  const NavPath across = nav.calculate_path({0, 0, -20}, {-20, 0, 20});
  ASSERT_EQ(across.status, NavPathStatus::Complete);
  bool through_gap = false;
  for (size_t i = 1; i < across.corners.size(); ++i) {
    const glm::vec3 a = across.corners[i - 1], b = across.corners[i];
    // Both ends lie on the same side of the line z = 5 when the product is positive, so such a
    // segment does not cross it.
    if ((a.z - 5.f) * (b.z - 5.f) > 0.f) continue;
    // The x at which the segment meets z = 5. From (0, 0) to (4, 10) in x and z that is 0 + 4 x 5
    // / 10 = 2, inside the 3 m half width tested next.
    const float x = a.x + (b.x - a.x) * (5.f - a.z) / (b.z - a.z);
    through_gap = std::fabs(x) < 3.f;
  }
  EXPECT_TRUE(through_gap);
  const NavPath up = nav.calculate_path({0, 0, -20}, {20, 2, -20});
  EXPECT_EQ(up.status, NavPathStatus::Complete);
  EXPECT_NEAR(up.corners.back().y, 2.f, 0.1f);

  Object& o = s.world.create_object("Walker");
  o.transform().set_position({0, 0, -20});
  auto* agent = o.add_component<NavMeshAgent>();
  ASSERT_TRUE(agent->set_destination({20, 2, -20}));
  // Stops once no path is pending and no distance is left. The limit of 1800 steps is 30 s of game
  // time, so an agent that gets stuck fails the checks below instead of hanging the test.
  for (int f = 0; f < 1800 && (agent->path_pending() || agent->remaining_distance() > 0.f); ++f)
    s.world.step(1.f / 60.f);
  EXPECT_LT(glm::distance(o.transform().position(), agent->destination()), 0.01f);
  EXPECT_NEAR(o.transform().position().y, 2.f, 0.1f);

  // The same scene again reuses the mesh.
  ASSERT_TRUE(s.world.scenes().load_now("arena"));
  EXPECT_TRUE(nav.has_mesh());
  // The counters run on over the life of the service, so the second load shows as one hit beside
  // the one earlier build.
  EXPECT_EQ(nav.build_count(), 1);
  EXPECT_EQ(nav.cache_hits(), 1);
}

}  // namespace
}  // namespace zx
