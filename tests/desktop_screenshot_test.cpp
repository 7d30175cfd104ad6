// The desktop client drawing off-screen under a virtual display: the real zorvex binary
// writes screenshots, and the pictures are read back and looked at.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stb_image.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/gltf_fixture.h"
#include "tests/web_server.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;  // rows from the top

  // Mean colour of a block of pixels, x and y from the top-left corner.
  std::array<double, 3> mean(int x0, int y0, int x1, int y1) const {
    std::array<double, 3> sum{};
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        for (int c = 0; c < 3; ++c) sum[c] += rgb[(static_cast<size_t>(y) * width + x) * 3 + c];
    const double n = static_cast<double>(x1 - x0) * (y1 - y0);
    for (auto& v : sum) v /= n;
    return sum;
  }
  // Spread of the brightness over the whole picture.
  double variance() const {
    double sum = 0, sq = 0;
    const size_t n = rgb.size() / 3;
    for (size_t i = 0; i < n; ++i) {
      const double v = (rgb[i * 3] + rgb[i * 3 + 1] + rgb[i * 3 + 2]) / 3.0;
      sum += v;
      sq += v * v;
    }
    const double m = sum / static_cast<double>(n);
    return sq / static_cast<double>(n) - m * m;
  }
  // Mean absolute difference per channel over a block (the whole picture by default).
  double difference(const Picture& o, int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1) const {
    if (x1 < 0) x1 = width;
    if (y1 < 0) y1 = height;
    double sum = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        for (int c = 0; c < 3; ++c) {
          const size_t i = (static_cast<size_t>(y) * width + x) * 3 + c;
          sum += std::abs(static_cast<int>(rgb[i]) - static_cast<int>(o.rgb[i]));
        }
    return sum / (3.0 * (x1 - x0) * (y1 - y0));
  }
};

double distance(const std::array<double, 3>& a, const std::array<double, 3>& b) {
  return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

class Screenshot : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::path(::testing::TempDir()) / "shot_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    // The virtual display is part of what these tests need: missing, they fail.
    ASSERT_TRUE(fs::exists("/usr/bin/xvfb-run")) << "xvfb-run is missing: run scripts/setup";
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs zorvex with `args`; returns its exit code, keeping its error output in err_.
  int run(std::vector<std::string> args, bool with_display = true) {
    const fs::path err = dir_ / "stderr";
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    args.insert(args.begin(),
                {"--profile", (dir_ / ("profile" + std::to_string(++runs_) + ".db")).string()});
    args.insert(args.begin(), ZORVEX_BINARY);
#ifdef __SANITIZE_ADDRESS__
    // Mesa unloads its GL driver at exit, and the driver's own allocations then have no
    // library name for the leak suppressions to match: keeping it loaded lets them apply.
    const char* driver = "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so";
    if (fs::exists(driver))
      args.insert(args.begin(), {"/usr/bin/env", std::string("LD_PRELOAD=") + driver,
                                 "ASAN_OPTIONS=verify_asan_link_order=0"});
#endif
    // Parallel tests each start their search for a free display at their own number: two
    // servers racing for the same one leave a client talking to the other's, unauthorised.
    if (with_display)
      args.insert(args.begin(),
                  {"/usr/bin/xvfb-run", "-a", "-n", std::to_string(100 + getpid() % 20000), "-s",
                   "-screen 0 1920x1080x24"});
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The display comes from xvfb-run or not at all; the leak check leaves the system's
    // window and GL libraries to themselves.
    std::vector<std::string> env_text;
    for (char** e = environ; *e; ++e) {
      const std::string_view v(*e);
      if (v.starts_with("DISPLAY=") || v.starts_with("WAYLAND_DISPLAY=") ||
          v.starts_with("LSAN_OPTIONS="))
        continue;
      env_text.emplace_back(v);
    }
    env_text.push_back(std::string("LSAN_OPTIONS=suppressions=") + ZORVEX_TEST_DIR +
                       "/lsan.supp:print_suppressions=0");
    std::vector<char*> envp;
    for (auto& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    std::ifstream in(err);
    std::stringstream ss;
    ss << in.rdbuf();
    err_ = ss.str();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  fs::path script(const std::string& name, const std::string& text) {
    const fs::path file = dir_ / name;
    std::ofstream(file) << text;
    return file;
  }

  // A screenshot of `frames` frames; fails the test when zorvex fails or writes no picture.
  Picture shot(const std::string& name, std::vector<std::string> args, int frames = 3) {
    const fs::path png = dir_ / name;
    args.insert(args.end(), {"--screenshot", png.string(), "--frames", std::to_string(frames)});
    const int code = run(args);
    EXPECT_EQ(code, 0) << err_;
    Picture p;
    int channels = 0;
    unsigned char* data = stbi_load(png.c_str(), &p.width, &p.height, &channels, 3);
    EXPECT_NE(data, nullptr) << name << " was not written: " << err_;
    if (!data) return p;
    p.rgb.assign(data, data + static_cast<size_t>(p.width) * p.height * 3);
    stbi_image_free(data);
    return p;
  }

  fs::path dir_;
  std::string err_;
  int runs_ = 0;
};

// The start-up scene shows the consent dialog over its backdrop; the canvas scales with the
// picture, so the dialog sits at the same place at any size.
TEST_F(Screenshot, StartupShowsTheConsentDialogAtEverySize) {
  struct Case {
    int width, height;
  };
  for (const Case c : {Case{1280, 720}, Case{640, 360}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const Picture p =
        shot("startup.png", {"--size", std::to_string(c.width) + "x" + std::to_string(c.height)});
    ASSERT_EQ(p.width, c.width);
    ASSERT_EQ(p.height, c.height);
    EXPECT_GT(p.variance(), 100.0);
    const float k = static_cast<float>(c.width) / 1280.f;
    auto at = [&](int x0, int y0, int x1, int y1) {
      return p.mean(static_cast<int>(x0 * k), static_cast<int>(y0 * k), static_cast<int>(x1 * k),
                    static_cast<int>(y1 * k));
    };
    const auto corner = at(10, 10, 100, 100);    // the backdrop
    const auto dialog = at(270, 180, 320, 220);  // the dialog's panel, above its text
    const auto yes = at(340, 450, 400, 470);     // the green button
    EXPECT_GT(distance(dialog, corner), 20.0);
    EXPECT_GT(yes[1], yes[0] + 60.0) << "the Yes button is green";
    EXPECT_GT(yes[1], yes[2] + 60.0);
  }
}

// The arena (with its colliders drawn, as it has no art yet) is a lit 3D view under a sky:
// nothing like the start-up screen.
TEST_F(Screenshot, ArenaDiffersFromStartup) {
  const Picture startup = shot("startup.png", {});
  const Picture arena = shot("arena.png", {"--scene", "arena", "--script",
                                           script("view.zxs", "view colliders on\n").string()});
  ASSERT_EQ(arena.width, startup.width);
  ASSERT_EQ(arena.height, startup.height);
  EXPECT_GT(arena.difference(startup), 30.0);
  EXPECT_GT(arena.variance(), 100.0);
  const auto sky = arena.mean(0, 0, arena.width, 20);
  EXPECT_GT(sky[2], sky[0] + 10.0) << "the sky at the top is blue";
  const auto floor = arena.mean(540, 600, 740, 700);
  EXPECT_GT(distance(floor, sky), 30.0) << "the floor is drawn in front of the camera";
}

// A label changed by a script shows in the picture, inside its rectangle and nowhere else.
// The battle behind its start panel, then running: the 3D field under the HUD, and the kill
// counter at the top changing with a kill while the corner panels stay as they were.
TEST_F(Screenshot, BattleShowsTheFieldAndTheKillCounterFollowsAKill) {
  const std::string start = "frames 2\ntap HUD/StartPanel/Start\nframes 30\n";
  const Picture panel = shot("panel.png", {"--scene", "1"});
  const Picture before =
      shot("battle.png", {"--scene", "1", "--script", script("b0.zxs", start).string()});
  const Picture after = shot(
      "kill.png",
      {"--scene", "1", "--script",
       script("b1.zxs", start + "call @CharacterDamage DieWithAirStrike\nframes 2\n").string()});
  ASSERT_EQ(before.width, 1280);
  ASSERT_EQ(after.width, before.width);
  EXPECT_GT(before.difference(panel), 20.0) << "the start panel hides the field until start";
  EXPECT_GT(before.variance(), 100.0);
  const auto sky = before.mean(400, 100, 880, 140);
  EXPECT_GT(sky[2], sky[0] + 10.0) << "the sky above the field is blue";
  // The counter: 300x60 pixels at the top centre.
  EXPECT_GT(after.difference(before, 490, 20, 790, 80), 2.0);
  EXPECT_LT(after.difference(before, 0, 0, 360, 60), 0.5) << "the health bar did not change";
  EXPECT_LT(after.difference(before, 830, 610, 1080, 710), 0.5) << "nor the item buttons";
}

// The kill count sits under the health bar's frame, clear of it on a wide and on a 4:3
// screen: a new count changes its own pixels and none of the frame's.
TEST_F(Screenshot, KillCountStaysClearOfTheHealthBarAtEachShape) {
  const std::string start = "frames 2\ntap HUD/StartPanel/Start\nview help off\nframes 30\n";
  struct Case {
    const char* size;
    int frame_x1, frame_y1;                      // the health bar's frame, from the top-left corner
    int count_x0, count_y0, count_x1, count_y1;  // the kill count
  };
  const Case cases[] = {{"1280x720", 370, 63, 20, 64, 140, 96},
                        {"1024x768", 342, 58, 18, 59, 130, 89}};
  for (const Case& c : cases) {
    const Picture before = shot("before.png", {"--size", c.size, "--scene", "1", "--script",
                                               script("k0.zxs", start).string()});
    const Picture after =
        shot("after.png", {"--size", c.size, "--scene", "1", "--script",
                           script("k1.zxs", start + "set static GameManager.soldier_killed 88\n"
                                                    "call HUD update_soldier_killed\nframes 2\n")
                               .string()});
    ASSERT_EQ(after.width, before.width) << c.size;
    ASSERT_GT(before.width, c.frame_x1) << c.size;
    EXPECT_GT(after.difference(before, c.count_x0, c.count_y0, c.count_x1, c.count_y1), 2.0)
        << c.size << ": the count changed";
    EXPECT_LT(after.difference(before, 0, 0, c.frame_x1, c.frame_y1), 0.5)
        << c.size << ": the frame did not";
  }
}

// A battle is seen from behind and above the robot: it stands in the lower middle of the
// picture, where the first-person view (one tap of the camera button) shows the ground ahead.
TEST_F(Screenshot, BattleShowsTheRobotInTheLowerMiddle) {
  const std::string start = "frames 2\ntap HUD/StartPanel/Start\nframes 30\n";
  const Picture third =
      shot("third.png", {"--scene", "1", "--script", script("t.zxs", start).string()});
  const Picture first =
      shot("first.png",
           {"--scene", "1", "--script",
            script("f.zxs", start + "button ToggleCamera down\nframes 1\nbutton ToggleCamera up\n"
                                    "frames 60\n")
                .string()});
  ASSERT_EQ(third.width, 1280);
  ASSERT_EQ(first.width, third.width);
  // The robot's legs, body and back pack: 50x110 pixels below the crosshair.
  const auto robot = third.mean(615, 430, 665, 540);
  EXPECT_GT(distance(robot, first.mean(615, 430, 665, 540)), 60.0) << "the ground ahead";
  EXPECT_GT(distance(robot, third.mean(415, 430, 465, 540)), 60.0) << "the ground to its left";
  EXPECT_GT(distance(robot, third.mean(815, 430, 865, 540)), 60.0) << "and to its right";
  EXPECT_LT(first.difference(third, 0, 0, 360, 90), 0.5) << "the HUD is the same in both views";
}

// The HUD's buttons, crosshair and health bar show their sprites: each rectangle differs from
// the same frame drawn with those sprites' files taken away (its image then falls back to a plain
// square), and the medical kit keeps its red cross through the button's tint.
TEST_F(Screenshot, HudIconsAreDrawnFromTheirSprites) {
  const fs::path content = dir_ / "content";
  fs::copy(ZORVEX_SOURCE_CONTENT, content, fs::copy_options::recursive);
  const std::string start = "frames 2\ntap HUD/StartPanel/Start\nview help off\nframes 30\n";
  const std::string play = script("b.zxs", start).string();
  const std::vector<std::string> args = {"--content", content.string(), "--scene",
                                         "1",         "--script",       play};
  const Picture with = shot("with.png", args);
  struct Case {
    const char* sprite;
    int x0, y0, x1, y1;  // the drawn rectangle at 1280x720, from the top-left corner
  };
  const Case cases[] = {
      {"icon_medkit", 835, 630, 945, 710}, {"icon_air_strike", 965, 630, 1075, 710},
      {"icon_pause", 1190, 10, 1270, 70},  {"icon_auto_fire", 1120, 380, 1240, 460},
      {"icon_jump", 990, 512, 1082, 588},  {"crosshair", 608, 328, 672, 392},
      {"health_frame", 14, 18, 366, 62},
  };
  for (const Case& c : cases) fs::remove(content / "sprites" / (std::string(c.sprite) + ".png"));
  const Picture without = shot("without.png", args);
  ASSERT_EQ(without.width, with.width);
  ASSERT_EQ(without.height, with.height);
  for (const Case& c : cases)
    EXPECT_GT(with.difference(without, c.x0, c.y0, c.x1, c.y1), 8.0) << c.sprite;
  EXPECT_LT(with.difference(without, 490, 20, 790, 80), 0.5) << "the kill counter is the same";
  const auto cross = with.mean(873, 655, 883, 675);  // the medical kit's cross
  EXPECT_GT(cross[0], cross[1] + 80.0);
  EXPECT_GT(cross[0], cross[2] + 80.0);
}

// The store's armour offer shows the armour icon on its card: the card differs where the icon
// stands from the same page drawn with the icon's file taken away, and nowhere else.
TEST_F(Screenshot, ArmourOfferShowsItsIcon) {
  const fs::path content = dir_ / "content";
  fs::copy(ZORVEX_SOURCE_CONTENT, content, fs::copy_options::recursive);
  const std::string play =
      script("s.zxs",
             "set profile language_selected int 1\nframes 5\ntap Canvas/MainPage/Store\n"
             "frames 2\ntap Canvas/store_panel/NextPage\nframes 5\n"
             "expect active Canvas/store_panel/Pages/Armour\n")
          .string();
  const std::vector<std::string> args = {"--content", content.string(), "--scene",
                                         "main_menu", "--script",       play};
  const Picture with = shot("with.png", args);
  fs::remove(content / "sprites" / "icon_armour.png");
  const Picture without = shot("without.png", args);
  ASSERT_EQ(with.width, 1280);
  ASSERT_EQ(without.width, with.width);
  EXPECT_GT(with.difference(without, 375, 272, 445, 348), 8.0) << "the icon";
  EXPECT_LT(with.difference(without, 460, 272, 940, 500), 0.5) << "the rest of the card";
}

// Each environment of the battle has a look of its own (ground, pieces, sky, fog, sun): the
// field between the HUD's corners differs between any two of them, while the sky at the top
// stays blue. The seed picks the environment; each script makes sure of which it got.
TEST_F(Screenshot, EachEnvironmentOfTheBattleLooksDifferent) {
  struct Case {
    const char* environment;
    const char* seed;
  };
  const Case cases[] = {{"Env Yard", "7"}, {"Env Depot", "1"}, {"Env Base", "2"}};
  std::vector<Picture> shots;
  for (const Case& c : cases) {
    const std::string text = std::string("expect active \"") + c.environment +
                             "\"\nframes 2\ntap HUD/StartPanel/Start\nview help off\nframes 30\n";
    shots.push_back(shot("env.png", {"--scene", "1", "--seed", c.seed, "--script",
                                     script("env.zxs", text).string()}));
    ASSERT_EQ(shots.back().width, 1280) << c.environment;
    const auto sky = shots.back().mean(400, 100, 880, 140);
    EXPECT_GT(sky[2], sky[0] + 10.0) << c.environment << ": the sky above the field is blue";
  }
  for (size_t i = 0; i < shots.size(); ++i)
    for (size_t j = i + 1; j < shots.size(); ++j)
      EXPECT_GT(shots[i].difference(shots[j], 360, 90, 800, 620), 15.0)
          << cases[i].environment << " and " << cases[j].environment << " look alike";
}

// At the start of a battle in the depot the robot stands in front of a ramp whose side rail runs
// up from behind its left shoulder. The rail is part of the ramp, drawn in its steel: no column
// of the strip it crosses has a near-black pixel (a black rail, seen edge-on, read as a thin
// line drawn out of the robot's shoulder).
TEST_F(Screenshot, TheRampBehindTheRobotDrawsNoDarkLine) {
  const std::string text =
      "expect active \"Env Depot\"\nframes 2\ntap HUD/StartPanel/Start\nview help off\n"
      "frames 30\n";
  const Picture p = shot(
      "depot.png", {"--scene", "1", "--seed", "1", "--script", script("d.zxs", text).string()});
  ASSERT_EQ(p.width, 1280);
  for (int x = 545; x <= 585; x += 5) {
    double darkest = 255.0;
    for (int y = 375; y < 412; ++y) {
      const auto c = p.mean(x, y, x + 1, y + 1);
      darkest = std::min(darkest, (c[0] + c[1] + c[2]) / 3.0);
    }
    EXPECT_GT(darkest, 25.0) << "column " << x;
  }
}

// The quality setting changes how the field is drawn (shadow map, anti-aliasing), never the
// HUD over it.
TEST_F(Screenshot, QualityChangesTheFieldAndLeavesTheHud) {
  const std::string start = "frames 2\ntap HUD/StartPanel/Start\nview help off\nframes 30\n";
  const Picture low = shot("low.png", {"--scene", "1", "--quality", "low", "--script",
                                       script("low.zxs", start).string()});
  const Picture high = shot("high.png", {"--scene", "1", "--quality", "high", "--script",
                                         script("high.zxs", start).string()});
  ASSERT_EQ(low.width, high.width);
  EXPECT_GT(high.difference(low, 360, 90, 800, 620), 2.0);
  EXPECT_LT(high.difference(low, 0, 0, 360, 90), 0.5) << "the health bar is the same";
  EXPECT_LT(high.difference(low, 830, 610, 1080, 710), 0.5) << "and so are the item buttons";
}

// The models' normal, emission and metal-roughness pictures show on the robot and the field:
// the same frame drawn without them differs where the robot stands, never on the HUD.
TEST_F(Screenshot, SurfaceMapsChangeTheModelsAndLeaveTheHud) {
  const std::string start = "frames 2\ntap HUD/StartPanel/Start\nview help off\n";
  const Picture with = shot(
      "maps.png", {"--scene", "1", "--script", script("m1.zxs", start + "frames 30\n").string()});
  const Picture without =
      shot("plain.png", {"--scene", "1", "--script",
                         script("m0.zxs", start + "view maps off\nframes 30\n").string()});
  ASSERT_EQ(with.width, 1280);
  ASSERT_EQ(without.width, with.width);
  // The relief is fine (panel seams, rivets): a little everywhere on the robot.
  EXPECT_GT(with.difference(without, 590, 390, 690, 580), 0.6) << "the robot";
  EXPECT_LT(with.difference(without, 0, 0, 360, 60), 0.1) << "the health bar is the same";
  EXPECT_LT(with.difference(without, 830, 610, 1080, 710), 0.1) << "and the item buttons";
}

// Takes every component of `type` out of a template file, wherever it sits in the hierarchy.
void drop_components(const fs::path& file, const std::string& type) {
  std::ifstream in(file);
  nlohmann::json doc = nlohmann::json::parse(in);
  in.close();
  auto strip = [&](auto& self, nlohmann::json& object) -> void {
    if (auto c = object.find("components"); c != object.end())
      c->erase(std::remove_if(c->begin(), c->end(),
                              [&](const nlohmann::json& x) { return x.value("type", "") == type; }),
               c->end());
    if (auto ch = object.find("children"); ch != object.end())
      for (nlohmann::json& child : *ch) self(self, child);
  };
  strip(strip, doc);
  std::ofstream(file) << doc.dump(1);
}

// The weapon in the robot's hand and the medical kit dropped at its feet are drawn: the frame
// differs from the same frame with the robots' held-weapon component, or the kit's renderer,
// taken out of the content, where each of them stands and nowhere else. The camera sees the
// robot from behind and its body hides the gun itself: what shows of the gun is its shadow on
// the ground beside the robot's feet.
TEST_F(Screenshot, HeldWeaponAndDroppedKitAreDrawn) {
  // Hurt below three quarters, so the kit button heals and drops a kit; then the next weapon.
  const std::string play = script("k.zxs",
                                  "frames 2\ntap HUD/StartPanel/Start\nview help off\n"
                                  "set profile medic_pack_count int 3\n"
                                  "set field \"Player/FPS Player\" FPSPlayer.hitPoints 30\n"
                                  "frames 10\ntap HUD/InGame/GamePlay/MedicKit\n"
                                  "frames 5\nbutton NextWeapon down\nframes 1\n"
                                  "button NextWeapon up\nframes 80\n")
                               .string();
  // Each shot on its own copy of the content, one thing taken out of it.
  auto shot_without = [&](const std::string& name,
                          const std::function<void(const fs::path&)>& take_out) {
    const fs::path content = dir_ / ("content_" + name);
    fs::copy(ZORVEX_SOURCE_CONTENT, content, fs::copy_options::recursive);
    take_out(content / "templates");
    const Picture p =
        shot(name + ".png", {"--content", content.string(), "--scene", "1", "--script", play});
    fs::remove_all(content);
    return p;
  };
  const Picture with = shot_without("with", [](const fs::path&) {});
  const Picture no_gun = shot_without("no_gun", [](const fs::path& templates) {
    for (const char* robot : {"robot_scout", "robot_guardian", "robot_titan"})
      drop_components(templates / (std::string(robot) + ".json"), "HeldWeaponModel");
  });
  const Picture no_kit = shot_without("no_kit", [](const fs::path& templates) {
    drop_components(templates / "medkit.json", "MeshRenderer");
  });
  ASSERT_EQ(with.width, 1280);
  for (const Picture* p : {&no_gun, &no_kit}) {
    ASSERT_EQ(p->width, with.width);
    ASSERT_EQ(p->height, with.height);
  }
  EXPECT_GT(with.difference(no_gun, 603, 539, 614, 552), 2.0) << "the gun's shadow";
  EXPECT_GT(with.difference(no_kit, 664, 500, 704, 560), 20.0) << "the kit beside the robot";
  for (const Picture* p : {&no_gun, &no_kit}) {
    EXPECT_LT(with.difference(*p, 0, 100, 560, 400), 0.1) << "the field away from them";
    EXPECT_LT(with.difference(*p, 0, 0, 360, 60), 0.1) << "the health bar";
    EXPECT_LT(with.difference(*p, 830, 610, 1080, 710), 0.1) << "the item buttons";
  }
  EXPECT_LT(with.difference(no_gun, 664, 500, 704, 560), 0.1) << "the kit stays without the gun";
}

// A flash (a muzzle flash, an explosion) lights what is around it, and only for its fade: the
// floor under it is brighter on the frame it comes on than without it, and back to the same
// once it has faded.
TEST_F(Screenshot, FlashLightsItsSurroundingsBriefly) {
  const fs::path content = dir_ / "content";
  fs::create_directories(content / "scenes");
  for (const char* folder : {"fonts", "input"})
    fs::copy(fs::path(ZORVEX_SOURCE_CONTENT) / folder, content / folder,
             fs::copy_options::recursive);
  auto scene = [&](const std::string& name, bool flash) {
    std::ofstream(content / "scenes" / (name + ".json")) << R"({"objects": [
      {"name": "Cam", "tag": "MainCamera", "position": [0, 6, -8], "rotation": [35, 0, 0],
       "components": [{"type": "Camera"}]},
      {"name": "Sun", "rotation": [60, 30, 0], "components": [{"type": "Light", "intensity": 0.3},
        {"type": "Atmosphere", "sky_ambient": "#303030", "ground_ambient": "#202020"}]},
      {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "MeshRenderer",
       "size": [20, 1, 20], "materials": [{"colors": {"_Color": "#a0a0a0"}}]}]})" +
                                                                std::string(flash ? R"(,
      {"name": "Flash", "position": [0, 1, 0], "components": [{"type": "Light", "kind": 1,
       "color": [1, 0.8, 0.4, 1], "intensity": 4, "range": 6, "fade": 0.5}]})"
                                                                                  : "") +
                                                                "]}";
  };
  scene("lit", true);
  scene("dark", false);
  const std::vector<std::string> in = {"--content", content.string(), "--scene"};
  auto args = [&](const std::string& name, std::vector<std::string> more = {}) {
    std::vector<std::string> a = in;
    a.push_back(name);
    a.insert(a.end(), more.begin(), more.end());
    return a;
  };
  const Picture on = shot("on.png", args("lit"), 1);
  const Picture dark = shot("dark.png", args("dark"), 1);
  const Picture faded =
      shot("faded.png", args("lit", {"--script", script("wait.zxs", "frames 60\n").string()}), 1);
  ASSERT_EQ(on.width, dark.width);
  // The floor below the flash, in the middle of the picture.
  const auto lit = on.mean(560, 300, 720, 420), unlit = dark.mean(560, 300, 720, 420);
  EXPECT_GT(lit[0], unlit[0] + 30.0) << "the flash lights the floor";
  EXPECT_GT(lit[0], lit[2] + 10.0) << "in its own warm colour";
  EXPECT_LT(faded.difference(dark), 0.5) << "and is gone once it has faded";
}

// A hit droid flashes in the window: the same frame after the same grenade, once with its
// flash and once with a droid that has none, differs where the droid stands, in the flash's hot
// colour, and nowhere else.
TEST_F(Screenshot, AHitDroidFlashesOverItsModel) {
  const fs::path content = dir_ / "content";
  fs::copy(ZORVEX_SOURCE_CONTENT, content, fs::copy_options::recursive);
  auto scene = [&](const std::string& name, bool flash) {
    const std::string use_material = flash ? "true" : "false";
    // The stand-in player wakes the turret; the grenade goes off behind it 0.2 s in.
    std::ofstream(content / "scenes" / (name + ".json")) << R"({"objects": [
      {"name": "Cam", "tag": "MainCamera", "position": [0, 1.4, -5], "rotation": [5, 0, 0],
       "components": [{"type": "Camera"}]},
      {"name": "Sun", "rotation": [50, -30, 0], "components": [{"type": "Light", "kind": 0}]},
      {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider",
       "size": [30, 1, 30]}, {"type": "MeshRenderer", "size": [30, 1, 30],
       "materials": [{"colors": {"_Color": "#c8b48a"}}]}]},
      {"name": "Player", "tag": "Player", "position": [0, 1, -7], "components": [
       {"type": "SphereCollider", "radius": 0.5}, {"type": "Rigidbody", "is_kinematic": true}]},
      {"template": "droid_turret", "position": [0, 0, 0], "rotation": [0, 180, 0],
       "set": {".": {"DroidHealth": {"useMaterial": )" + use_material +
                                                                R"(}}}},
      {"template": "grenade", "position": [0, 0.1, 1.2], "set": {".": {"GrenadeProjectile":
       {"fuseTime": 0.2, "explosionRadius": 3, "explosionDamage": 10, "explosionForce": 0}}}}]})";
  };
  scene("flash", true);
  scene("still", false);
  auto args = [&](const std::string& name) {
    return std::vector<std::string>{"--content", content.string(), "--scene", name};
  };
  // A few frames after the blast the flash is near its height.
  const Picture flashed = shot("flashed.png", args("flash"), 20);
  const Picture still = shot("still.png", args("still"), 20);
  ASSERT_EQ(flashed.width, 1280);
  ASSERT_EQ(still.width, 1280);
  // The turret's column, in the middle of the picture.
  const auto hot = flashed.mean(625, 340, 655, 420), plain = still.mean(625, 340, 655, 420);
  EXPECT_GT(flashed.difference(still, 625, 340, 655, 420), 40.0);
  EXPECT_GT(hot[0] - hot[1], plain[0] - plain[1] + 80.0) << "red where the droid is";
  EXPECT_LT(flashed.difference(still, 0, 0, 200, 120), 0.5) << "the sky is the same";
  EXPECT_LT(flashed.difference(still, 0, 600, 200, 720), 0.5) << "the ground is the same";
}

TEST_F(Screenshot, TextChangeShowsInsideItsRect) {
  const Picture before = shot("before.png", {});
  const Picture after =
      shot("after.png", {"--script", script("text.zxs",
                                            "frames 2\n"
                                            "set field Canvas/Dialog/Question text \"WWWW MMMM\"\n")
                                         .string()});
  ASSERT_EQ(after.width, before.width);
  // The question's rectangle: 680x180 pixels, 70 above the centre of the screen.
  EXPECT_GT(after.difference(before, 300, 200, 980, 380), 2.0);
  EXPECT_LT(after.difference(before, 0, 0, 1280, 190), 0.5);
  EXPECT_LT(after.difference(before, 0, 390, 1280, 720), 0.5);
}

// The loading bar is a horizontally filled image: after 1.5 of its 5 seconds, it shows from
// its left edge to about 30% of its width, over its darker frame.
TEST_F(Screenshot, FilledBarShowsItsAmount) {
  const Picture p = shot(
      "loading.png",
      {"--script", script("load.zxs", "frames 3\ntap Canvas/Dialog/Yes\nframes 89\n").string()}, 1);
  ASSERT_EQ(p.width, 1280);
  // The bar: 800x30 pixels centred 120 below the middle of the screen.
  const int row = 480;
  auto orange = [&](int x) {
    const auto c = p.mean(x, row - 2, x + 1, row + 3);
    return c[0] > 180 && c[1] > 120 && c[1] < 200 && c[2] < 80;
  };
  int filled = 0;
  for (int x = 240; x < 1040; ++x) filled += orange(x) ? 1 : 0;
  EXPECT_TRUE(orange(250));
  EXPECT_FALSE(orange(1000));
  EXPECT_NEAR(filled / 800.0, 0.3, 0.03);
}

// The developer overlay is drawn by the immediate-mode GUI in the top-left corner, over the
// canvas, and only when asked for.
TEST_F(Screenshot, DeveloperOverlayShowsWhenAsked) {
  const Picture plain = shot("plain.png", {});
  const Picture overlay =
      shot("overlay.png", {"--script", script("overlay.zxs", "view overlay on\n").string()});
  EXPECT_GT(overlay.difference(plain, 0, 0, 200, 60), 5.0);
  EXPECT_LT(overlay.difference(plain, 0, 300, 1280, 720), 0.5);
  EXPECT_NE(run({"--script", script("bad.zxs", "view overlay maybe\n").string(), "--screenshot",
                 (dir_ / "bad.png").string()}),
            0);
  EXPECT_NE(err_.find("view needs"), std::string::npos) << err_;
}

// A video ad on screen covers the whole window, the consent dialog included, with its close
// button at the top right and its skip button at the bottom right while it plays.
TEST_F(Screenshot, AVideoAdCoversTheWindowWithItsCloseAndSkipButtons) {
  const Picture dialog = shot("dialog.png", {});
  const Picture ad = shot("ad.png",
                          {"--script", script("ad.zxs",
                                              "frames 1\n"
                                              "tap Canvas/Dialog/Yes\n"
                                              "frames 2\n"
                                              "call Ads ShowRewardVideoAd_Victory\n")
                                           .string()},
                          30);
  const auto yes = ad.mean(340, 450, 400, 470);  // where the dialog's green button was
  EXPECT_LT(std::abs(yes[1] - yes[0]), 20.0) << "the Yes button shows through the ad";
  const auto close = ad.mean(1140, 30, 1240, 60);
  const auto skip = ad.mean(1140, 660, 1240, 690);
  const auto plain = ad.mean(100, 500, 300, 600);
  EXPECT_GT(distance(close, plain), 60.0) << "no close button";
  EXPECT_GT(distance(skip, plain), 60.0) << "no skip button";
  EXPECT_GT(ad.difference(dialog, 200, 150, 1080, 550), 5.0);
}

// The list of controls never covers the consent dialog: it waits for the first battle and
// shows for five seconds once the start panel goes. Each picture is compared with the same
// frame with the help switched off, so only the help can make a difference.
TEST_F(Screenshot, ControlsHelpWaitsForTheFirstBattleAndLeavesTheConsentDialogClear) {
  const std::string help_off = "view help off\n";
  const Picture consent = shot("consent.png", {});
  const Picture consent_off =
      shot("consent_off.png", {"--script", script("c0.zxs", help_off).string()});
  const Picture consent_help =
      shot("consent_help.png", {"--script", script("c1.zxs", "view help on\n").string()});
  EXPECT_LT(consent.difference(consent_off), 0.5) << "something covers the consent dialog";
  // The help's corner, where it would sit over the dialog's No button.
  EXPECT_GT(consent_help.difference(consent, 810, 10, 1270, 360), 5.0);

  const std::string start = "frames 2\ntap HUD/StartPanel/Start\nframes 30\n";
  const std::string later = start + "frames 300\n";
  const Picture battle =
      shot("b.png", {"--scene", "1", "--script", script("b.zxs", start).string()});
  const Picture battle_off =
      shot("b0.png", {"--scene", "1", "--script", script("b0.zxs", start + help_off).string()});
  EXPECT_GT(battle.difference(battle_off, 810, 10, 1270, 360), 5.0) << "no help in the battle";
  EXPECT_LT(battle.difference(battle_off, 0, 0, 780, 720), 0.5);
  const Picture after =
      shot("a.png", {"--scene", "1", "--script", script("a.zxs", later).string()});
  const Picture after_off =
      shot("a0.png", {"--scene", "1", "--script", script("a0.zxs", later + help_off).string()});
  EXPECT_LT(after.difference(after_off), 0.5) << "the help outstays its five seconds";
}

// Without a display the window cannot open: a clear error and a pointer to --headless.
TEST_F(Screenshot, NoDisplayIsAnErrorNamingHeadless) {
  EXPECT_EQ(run({"--scene", "demo", "--frames", "1"}, false), 1);
  EXPECT_NE(err_.find("--headless"), std::string::npos) << err_;
  EXPECT_EQ(run({"--headless", "--screenshot", (dir_ / "x.png").string()}, false), 2);
  EXPECT_NE(err_.find("cannot be --headless"), std::string::npos) << err_;
  EXPECT_EQ(run({"--size", "0x100"}, false), 2);
  EXPECT_NE(err_.find("--size needs"), std::string::npos) << err_;
}

// A damaged font in the content folder: the window and the picture both refuse to open with
// an error naming the font, and point at the content rather than at the display.
TEST_F(Screenshot, ADamagedFontIsAContentErrorNamingTheFile) {
  const fs::path content = dir_ / "content";
  fs::copy(ZORVEX_SOURCE_CONTENT, content, fs::copy_options::recursive);
  const fs::path font = content / "fonts" / "DejaVuSans.ttf";
  std::string whole;
  {
    std::ifstream in(font, std::ios::binary);
    whole.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_GT(whole.size(), 4096u);
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {{"truncated", whole.substr(0, 4096)},
                        {"cut in its tables", whole.substr(0, whole.size() / 3)},
                        {"empty", ""},
                        {"not a font", std::string(2000, 'x')}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(font, std::ios::binary | std::ios::trunc) << c.bytes;
    for (const bool picture : {false, true}) {
      std::vector<std::string> args = {"--content", content.string(), "--frames", "2"};
      if (picture) args.insert(args.end(), {"--screenshot", (dir_ / "font.png").string()});
      // A game that exits at once sometimes races xvfb-run's own clean-up of its folder
      // (exit 5 with its message): that is the virtual display's doing, and is run again.
      int code = run(args);
      for (int again = 0;
           again < 2 && code == 5 &&
           err_.find("xvfb-run: error: problem while cleaning up") != std::string::npos;
           ++again)
        code = run(args);
      EXPECT_EQ(code, 1) << err_;
      EXPECT_NE(err_.find(font.string() + ": "), std::string::npos) << err_;
      EXPECT_NE(err_.find("is damaged"), std::string::npos) << err_;
      EXPECT_EQ(err_.find("--headless"), std::string::npos) << err_;
      EXPECT_FALSE(fs::exists(dir_ / "font.png"));
    }
  }
}

// A skinned glTF model drawn by the GPU: it shows where it stands, and its vertices go where
// its bones are posed (the clip moves the root joint 2 m to the left and bends the top).
TEST_F(Screenshot, SkinnedModelIsDrawnWhereItsBonesAre) {
  const fs::path content = dir_ / "content";
  fs::copy(ZORVEX_SOURCE_CONTENT, content, fs::copy_options::recursive);
  zx::test::write_test_model(content / "models/arm_test.glb");
  const char* graph = R"({"layers": [{"name": "Base Layer", "states": [
      {"name": "Pose", "clip": "%s", "length": 2}]}]})";
  auto write = [&](const std::string& name, const std::string& text) {
    fs::create_directories((content / name).parent_path());
    std::ofstream(content / name) << text;
  };
  char text[256];
  for (const char* clip : {"Idle", "Bend"}) {
    std::snprintf(text, sizeof text, graph, clip);
    write(std::string("animators/arm_") + clip + ".json", text);
  }
  auto scene = [&](const std::string& name, const std::string& model) {
    write("scenes/" + name + ".json", R"({"objects": [
      {"name": "Camera", "position": [0, 1, -5], "components": [{"type": "Camera"}]},
      {"name": "Sun", "rotation": [50, -30, 0], "components": [{"type": "Light", "kind": 0}]})" +
                                          model + "]}");
  };
  auto arm = [](const std::string& clip) {
    return R"(, {"name": "Arm", "components": [
      {"type": "MeshRenderer", "mesh": "models/arm_test.glb", "skinned": true,
       "size": [3, 3, 3], "center": [0, 1.5, 0]},
      {"type": "Animator", "controller": "arm_)" +
           clip + R"("}, {"type": "Skeleton"}]})";
  };
  scene("arm_none", "");
  scene("arm_rest", arm("Idle"));
  scene("arm_bent", arm("Bend"));
  const std::string wait = script("wait.zxs", "frames 150\n").string();
  auto take = [&](const std::string& name) {
    return shot(name + ".png", {"--content", content.string(), "--scene", name, "--script", wait});
  };
  const Picture none = take("arm_none"), rest = take("arm_rest"), bent = take("arm_bent");
  ASSERT_EQ(rest.width, 1280);
  ASSERT_EQ(none.width, rest.width);
  ASSERT_EQ(bent.width, rest.width);
  // The column stands in the middle at rest, 0.6 m wide and 2 m tall, 5 m away.
  EXPECT_GT(rest.difference(none, 620, 260, 660, 440), 20.0) << "the model is drawn";
  EXPECT_LT(rest.difference(none, 0, 0, 300, 720), 0.5) << "and only where it stands";
  // Posed: nothing left in the middle, the column's foot 2 m to the left.
  EXPECT_LT(bent.difference(none, 620, 380, 660, 440), 0.5) << "the skin left the middle";
  EXPECT_GT(bent.difference(none, 370, 380, 410, 440), 20.0) << "its foot moved with the root";
}

// A self-drawn screen draws the pictures of its styles: the plain store of the developer scene,
// opened from its store page, shows its offer cards with their icons (the medical kit's red
// cross, the white jet, the gold frame) over the menu's picture.
TEST_F(Screenshot, TheSelfDrawnStoreShowsThePicturesOfItsStyles) {
  const std::string open = script("store.zxs",
                                  "frames 2\ntap Canvas/Character_Selection/Buttons/Store\n"
                                  "frames 2\ntap Canvas/store_panel/AllOffers\nframes 2\n")
                               .string();
  const Picture p = shot(
      "store.png", {"--scene", "test_weapon_selection", "--size", "1280x800", "--script", open});
  ASSERT_EQ(p.width, 1280);
  ASSERT_EQ(p.height, 800);
  const auto cross = p.mean(272, 220, 288, 236);  // the first medical kit card's icon
  EXPECT_GT(cross[0], cross[1] + 120.0) << "the red cross";
  EXPECT_GT(cross[0], cross[2] + 120.0);
  const auto jet = p.mean(636, 460, 644, 470);  // the second air strike card's icon
  EXPECT_GT(jet[0] + jet[1] + jet[2], 3 * 230.0) << "the white jet";
  const auto frame = p.mean(142, 230, 145, 240);  // the card's left edge
  EXPECT_GT(frame[0], frame[2] + 80.0) << "the gold frame";
  EXPECT_GT(p.variance(), 100.0) << "the menu's picture behind";
}

// The house interstitial in the window draws the picture the game downloaded. Every picture
// of this site is the same one, so whichever is drawn, the screen shows it.
TEST_F(Screenshot, TheHouseInterstitialDrawsTheDownloadedPicture) {
  const fs::path samples = fs::path(ZORVEX_TEST_DIR) / ".." / "content" / "publisher";
  auto read = [](const fs::path& f) {
    std::ifstream in(f, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  };
  const std::string picture = read(samples / "inst" / "3.jpg");
  const std::string package = "com.zorvex.robots";
  zx::test::LocalWebServer site;
  site.http.Get(R"(/(.*))", [&](const httplib::Request& req, httplib::Response& r) {
    if (req.path == "/" + package + "/compaign.html")
      r.set_content(read(samples / package / "compaign.html"), "text/plain");
    else if (req.path == "/" + package + "/ads.jpg")
      r.set_content(read(samples / package / "ads.jpg"), "image/jpeg");
    else if (req.path.rfind("/inst/", 0) == 0)
      r.set_content(picture, "image/jpeg");
    else
      r.status = 404;
  });
  site.start();
  // Two pictures before the menu; a shown picture stays while later draws find empty slots.
  std::string text =
      "set profile dev_rel int 1\nset profile language_selected int 1\nframes 3\n"
      "until static Get_Data_From_Server.inst_counter >= 1 timeout 900\n"
      "call Ads DownloadInstImage\n"
      "until static Get_Data_From_Server.inst_counter >= 2 timeout 900\n"
      "tap Canvas/Dialog/Yes\nuntil scene main_menu timeout 30\nframes 5\n"
      "ad ready MainMenuInstAd no\n";
  for (int i = 0; i < 15; ++i)
    text +=
        "tap Canvas/MainPage/Settings\nframes 1\ntap HouseAds/Interstitial/Close\n"
        "tap Canvas/SettingsPage/Back\n";
  text +=
      "tap Canvas/MainPage/Settings\nframes 1\n"
      "expect field HouseAds Custom_Interstitial.SelectedLink != \"\"\n";
  const Picture shown = shot("house.png", {"--size", "1280x720", "--publisher", site.url("/"),
                                           "--script", script("house.zxs", text).string()});
  ASSERT_EQ(shown.width, 1280);

  Picture sent;
  int channels = 0;
  unsigned char* data = stbi_load_from_memory(
      reinterpret_cast<const unsigned char*>(picture.data()), static_cast<int>(picture.size()),
      &sent.width, &sent.height, &channels, 3);
  ASSERT_NE(data, nullptr);
  sent.rgb.assign(data, data + static_cast<size_t>(sent.width) * sent.height * 3);
  stbi_image_free(data);
  // The picture fills the screen: blocks away from the buttons look as they do in it.
  const float kx = sent.width / 1280.f, ky = sent.height / 720.f;
  for (const auto& [x0, y0] : {std::pair{200, 150}, {600, 300}, {900, 450}, {300, 500}}) {
    SCOPED_TRACE(std::to_string(x0) + "," + std::to_string(y0));
    const auto on_screen = shown.mean(x0, y0, x0 + 120, y0 + 90);
    const auto in_picture =
        sent.mean(static_cast<int>(x0 * kx), static_cast<int>(y0 * ky),
                  static_cast<int>((x0 + 120) * kx), static_cast<int>((y0 + 90) * ky));
    EXPECT_LT(distance(on_screen, in_picture), 24.0);
  }
  site.stop();
}

// In the window the menu's music reaches the sound device, at the volume the settings keep:
// SDL's disk driver records what the game sent, as a file of float samples.
TEST_F(Screenshot, TheWindowPlaysTheMenuMusicAtTheStoredVolume) {
  auto loudness = [&](const char* volume) {
    const fs::path out = dir_ / "audio.raw";
    fs::remove(out);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    // The driver takes a buffer every millisecond instead of at the device's pace: a run that
    // quits promptly still sends well over a second of sound.
    setenv("SDL_DISKAUDIODELAY", "1", 1);
    const std::string text = std::string(
                                 "set profile language_selected int 1\n"
                                 "set profile PlayerConsent int 1\n"
                                 "set profile music_value float ") +
                             volume + "\nframes 300\n";
    const int rc = run({"--script", script("music.zxs", text).string(), "--frames", "2"});
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    unsetenv("SDL_DISKAUDIODELAY");
    EXPECT_EQ(rc, 0) << err_;
    std::ifstream in(out, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    double peak = 0;
    for (float v : samples) peak = std::max(peak, static_cast<double>(std::abs(v)));
    return std::pair{samples.size(), peak};
  };
  const auto [heard, loud] = loudness("0.5");
  EXPECT_GT(heard, 48000u) << "a second of sound or more was sent";
  EXPECT_GT(loud, 0.05) << "the menu music is heard";
  const auto [silent_samples, quiet] = loudness("0");
  EXPECT_GT(silent_samples, 48000u);
  EXPECT_LT(quiet, 1e-4) << "music volume 0 is silent";
}

}  // namespace
