// The navigation-mesh cache in the running game: the battle scene's mesh is built once, kept
// in the user's cache folder, and a battle loaded from it plays exactly as a freshly built one.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <recastnavigation/DetourNavMesh.h>

#include "app/autoplay.h"
#include "app/engine.h"
#include "app/registration.h"
#include "platform/core/world.h"
#include "platform/nav/nav_service.h"
#include "platform/scene/scene_manager.h"
#include "tests/game_test_support.h"

namespace zx {
namespace {

namespace fs = std::filesystem;

// Both the constructor and increment report through ec, so a folder that does not exist counts as
// 0 entries instead of throwing. Subfolders count as entries too.
int files_in(const fs::path& dir) {
  std::error_code ec;
  int n = 0;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) ++n;
  return n;
}

// Holds at most one engine at a time. dir_ outlives the launches of a test, so a mesh stored by
// one launch is there for the next, and being declared before engine_ it is also destroyed after
// it.
class NavCacheGame : public ::testing::Test {
 protected:
  void SetUp() override { register_all_components(); }
  void TearDown() override {
    engine_.reset();
    test::reset_game_session();
  }
  // The old engine goes before the session is reset and a new one made. The caller's profile_path
  // is overwritten with profile1.db, profile2.db and so on, so launches share a mesh folder but no
  // profile.
  Engine& start(EngineOptions o) {
    engine_.reset();
    test::reset_game_session();
    o.profile_path = dir_ / ("profile" + std::to_string(++launches_) + ".db");
    engine_ = std::make_unique<Engine>(o);
    return *engine_;
  }
  EngineOptions cached() {
    EngineOptions o;
    o.nav_cache_dir = dir_ / "nav";
    return o;
  }
  NavService& nav() { return *engine_->world().service<NavService>(); }

  // Paths between points spread over the battle's mesh, for comparing one load with another.
  std::vector<NavPath> survey() {
    // Needs a loaded mesh, and takes its bounds from tile 0 alone. The grid is 5 x 5 points at 1/6
    // to 5/6 of the x and z extents, which keeps them off the border.
    const dtNavMesh& detour = nav().mesh()->detour();
    const dtMeshTile* tile = detour.getTile(0);
    const glm::vec3 lo(tile->header->bmin[0], tile->header->bmin[1], tile->header->bmin[2]);
    const glm::vec3 hi(tile->header->bmax[0], tile->header->bmax[1], tile->header->bmax[2]);
    std::vector<glm::vec3> spots;
    for (int i = 1; i < 6; ++i)
      for (int j = 1; j < 6; ++j) {
        const glm::vec3 p(lo.x + (hi.x - lo.x) * i / 6.f, (lo.y + hi.y) / 2.f,
                          lo.z + (hi.z - lo.z) * j / 6.f);
        // The points lie at half height, so a reach of the full height plus 5 m covers floors at
        // the top and the bottom. Points that find no mesh are dropped, leaving at most 25 spots.
        if (auto s = nav().sample_position(p, hi.y - lo.y + 5.f)) spots.push_back(*s);
      }
    std::vector<NavPath> paths;
    // A fixed pairing, so equal spots give equal queries. With 25 spots, 0 goes to 3, 4 goes to 31
    // % 25 = 6, and 12 goes to itself.
    for (size_t a = 0; a < spots.size(); ++a)
      paths.push_back(nav().calculate_path(spots[a], spots[(a * 7 + 3) % spots.size()]));
    return paths;
  }

  test::TempFolder dir_{"navcache_"};
  std::unique_ptr<Engine> engine_;
  int launches_ = 0;
};

TEST_F(NavCacheGame, BattleLoadedFromTheCacheFindsTheSamePaths) {
  start(cached());
  ASSERT_TRUE(engine_->scenes().load_now("1"));
  ASSERT_TRUE(nav().has_mesh());
  EXPECT_EQ(nav().build_count(), 1);
  const std::vector<NavPath> built = survey();
  // Guards the comparison below, which would pass trivially on an empty survey.
  ASSERT_GE(built.size(), 10u);
  int complete = 0;
  for (const NavPath& p : built) complete += p.status == NavPathStatus::Complete;
  EXPECT_GE(complete, 5);
  EXPECT_EQ(files_in(dir_ / "nav"), 1);

  // The first engine is destroyed here, so only the folder can supply the mesh without a build.
  start(cached());
  ASSERT_TRUE(engine_->scenes().load_now("1"));
  EXPECT_EQ(nav().build_count(), 0);
  EXPECT_EQ(nav().cache_hits(), 1);
  const std::vector<NavPath> loaded = survey();
  ASSERT_EQ(loaded.size(), built.size());
  for (size_t i = 0; i < built.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(loaded[i].status, built[i].status);
    // Corners are compared exactly, with no tolerance: the loaded mesh has to give the very same
    // floats.
    EXPECT_EQ(loaded[i].corners, built[i].corners);
  }
}

// The bot plays the same battle from the start-up scene through the menu twice: the report of
// the run that loaded the mesh from disk is the report of the run that built it.
TEST_F(NavCacheGame, AutoplayedBattleFromTheCachePlaysTheSame) {
  std::vector<std::string> reports;
  std::vector<int> builds;
  for (int run = 0; run < 2; ++run) {
    EngineOptions o = cached();
    // The game and the bot get the same seed in both runs, which leaves the origin of the mesh as
    // the intended difference.
    o.seed = 3;
    start(o);
    ASSERT_TRUE(engine_->scenes().load_now("startup"));
    AutoplaySettings s;
    s.skill = AutoplaySkill::perfect;
    s.seed = 3;
    install_autoplay(engine_->world(), engine_->profile(), s);
    std::ostringstream out;
    EXPECT_EQ(run_autoplay(*engine_, 60LL * 60 * 8, out), 0) << out.str();
    reports.push_back(out.str());
    builds.push_back(nav().build_count());
    // Shows that the run really reached a battle. Without it, the zero builds expected of the
    // second run could also mean that no mesh was ever asked for.
    EXPECT_GE(nav().build_count() + nav().cache_hits(), 1);
  }
  EXPECT_GE(builds[0], 1);
  EXPECT_EQ(builds[1], 0);
  EXPECT_EQ(reports[1], reports[0]);
  // Two empty reports would be equal as well, so the text must hold an outcome.
  EXPECT_NE(reports[0].find("outcome: "), std::string::npos);
}

TEST_F(NavCacheGame, GameUsesTheUsersCacheFolderUnlessSwitchedOff) {
  // The test run's own cache home stands in for the user's.
  const fs::path home = default_nav_cache_dir();
  ASSERT_FALSE(home.empty());
  ASSERT_EQ(home, fs::path(getenv("XDG_CACHE_HOME")) / "zorvex" / "navmesh");
  // Starting without the folder lets the checks below tell which launch created it.
  fs::remove_all(home);

  EngineOptions off;
  off.nav_cache = false;
  start(off);
  ASSERT_TRUE(engine_->scenes().load_now("1"));
  EXPECT_TRUE(nav().has_mesh());
  // Switched off means that not even an empty folder is made.
  EXPECT_FALSE(fs::exists(home));

  // Default options name no folder, so this launch has to pick the user's one by itself.
  start({});
  ASSERT_TRUE(engine_->scenes().load_now("1"));
  EXPECT_EQ(nav().build_count(), 1);
  EXPECT_EQ(files_in(home), 1);
  start({});
  ASSERT_TRUE(engine_->scenes().load_now("1"));
  EXPECT_EQ(nav().build_count(), 0);
  EXPECT_EQ(nav().cache_hits(), 1);
}

TEST(NavCacheFolder, FollowsTheXdgRules) {
  struct Case {
    std::optional<std::string> cache_home, home;
    fs::path expected;
  };
  // An unset, empty or relative cache home falls back to .cache under HOME. If HOME is no absolute
  // path either, the result is an empty path.
  const Case cases[] = {
      {"/c", "/h", "/c/zorvex/navmesh"},
      {std::nullopt, "/h", "/h/.cache/zorvex/navmesh"},
      {"", "/h", "/h/.cache/zorvex/navmesh"},
      {"relative/c", "/h", "/h/.cache/zorvex/navmesh"},  // a relative value is ignored
      {std::nullopt, std::nullopt, ""},
      {std::nullopt, "relative/h", ""},
  };
  // Copies the value, because the pointer from getenv may not survive a later setenv. An unset
  // variable stays distinct from an empty one.
  auto saved = [](const char* name) -> std::optional<std::string> {
    const char* v = getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
  };
  auto put = [](const char* name, const std::optional<std::string>& v) {
    if (v)
      setenv(name, v->c_str(), 1);
    else
      unsetenv(name);
  };
  const auto cache_home = saved("XDG_CACHE_HOME"), home = saved("HOME");
  for (const Case& c : cases) {
    put("XDG_CACHE_HOME", c.cache_home);
    put("HOME", c.home);
    EXPECT_EQ(default_nav_cache_dir(), c.expected)
        << c.cache_home.value_or("(unset)") << " " << c.home.value_or("(unset)");
  }
  // The environment belongs to the whole process, and other tests here read the same folder from
  // it.
  put("XDG_CACHE_HOME", cache_home);
  put("HOME", home);
}

#ifdef ZORVEX_BINARY
TEST_F(NavCacheGame, CommandLineKeepsMeshesWhereItIsTold) {
  // Returns the exit code, or -1 when the pipe cannot be opened or the process ends by a signal.
  auto run = [&](const std::string& options) {
    const std::string cmd = std::string(ZORVEX_BINARY) + " --headless --scene 1 --frames 2 " +
                            options + " --profile '" + (dir_ / "cli.db").string() + "' 2>&1";
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return -1;
    std::array<char, 512> buf{};
    // Drains the output so that the child cannot block on a full pipe before pclose waits for it.
    while (fread(buf.data(), 1, buf.size(), pipe)) {
    }
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  const fs::path home = default_nav_cache_dir();
  fs::remove_all(home);
  EXPECT_EQ(run("--nav-cache '" + (dir_ / "cli-nav").string() + "'"), 0);
  EXPECT_EQ(files_in(dir_ / "cli-nav"), 1);
  EXPECT_EQ(run("--no-nav-cache"), 0);
  // Covers both runs so far: neither the one with its own folder nor the one without a cache may
  // touch the user's.
  EXPECT_FALSE(fs::exists(home));
  EXPECT_EQ(run(""), 0);
  EXPECT_EQ(files_in(home), 1);
}
#endif

}  // namespace
}  // namespace zx
