// The zorvex executable: the game in a desktop window, off-screen into a picture, or headless
// (tests, automation, balancing runs).

#include <charconv>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/autoplay.h"
#include "app/desktop_module.h"
#include "app/driver.h"
#include "app/engine.h"
#include "app/game_commands.h"
#include "app/registration.h"
#include "app/simulate.h"
#include "platform/core/world.h"
#include "platform/render/quality.h"
#include "platform/scene/content_check.h"
#include "platform/scene/scene_manager.h"
#include "platform/storage/profile_store.h"
#include "state/profile_keys.h"

namespace {

// Exit code for a command line that cannot be read, distinct from the 1 returned when a run fails.
constexpr int kUsageError = 2;

// Held as a float, so that the text 0.0001, parsed as a float, equals it and passes the inclusive
// check.
constexpr float kMinDt = 1e-4f;
// A signal handler may do very little; setting a flag of this type is allowed. The loops look at
// it between frames, so a frame under way is finished first.
volatile std::sig_atomic_t g_stop = 0;
void on_signal(int) {
  g_stop = 1;
}

constexpr const char* kUsage =
    "usage: zorvex [options]\n"
    "  --headless         run without a window\n"
    "  --screenshot FILE  draw off-screen and write the last frame as a PNG (with --frames)\n"
    "  --size WxH         window or picture size in pixels (default 1280x720)\n"
    "  --profile FILE     the profile store (default: the user's data folder)\n"
    "  --content DIR      the content folder (default: the built-in one)\n"
    "  --nav-cache DIR    where built navigation meshes are kept (default: the user's\n"
    "                     cache folder)\n"
    "  --no-nav-cache     keep no navigation meshes on disk\n"
    "  --quality LEVEL    picture quality, low, medium or high (shadows, anti-aliasing,\n"
    "                     draw distance); kept in the profile (default medium)\n"
    "  --publisher URL    the publisher's site for the house ads, http or https, e.g.\n"
    "                     http://127.0.0.1:8765/ from scripts/serve-publisher; kept in the\n"
    "                     profile (default: the published address)\n"
    "  --seed N           seed of the random generator (default 1)\n"
    "  --dt SECONDS       fixed frame time, from 0.0001 to 1 (default 1/60)\n"
    "  --scene NAME       start scene (default: startup if there is one, else demo)\n"
    "  --script FILE|-    run a driver script; - reads standard input\n"
    "  --frames N         run N frames (after the script, if any), then exit\n"
    "  --autoplay         let the bot play one battle from the start, then print its report\n"
    "  --battles N        the bot plays N battles in a row through the menu, one report each\n"
    "  --mode MODE        the bot's battle: campaign, survival or tdm (default campaign)\n"
    "  --level N          the bot's campaign level (default 1)\n"
    "  --skill SKILL      how well the bot plays: novice, average, expert or perfect (the\n"
    "                     all-seeing quick bot of smoke runs) (default average)\n"
    "  --touch            the bot fights through touches on the on-screen controls\n"
    "  --buy-upgrades     before each battle the bot buys the cheapest upgrade it can afford\n"
    "  --check-content    check every content file and exit\n"
    "  --dev              developer mode (development builds only)\n"
    "  --verbose          echo log lines to standard error\n"
    "  --simulate N       balance run: N autoplayed battles a level in parallel processes\n"
    "                     (zorvex --simulate --help lists its options)\n"
    "  --help             show this help and exit\n"
    "  --version          show the version and exit\n";

// What the command line asked for. The optional fields tell an option that was not given from any
// value it may have: no --frames differs from --frames 0, and without --quality the level stored
// in the profile is left alone. An empty scene means that main() picks one.
struct CommandLine {
  zx::EngineOptions engine;
  bool headless = false;
  std::optional<std::string> screenshot;
  int width = 1280, height = 720;
  std::string scene;
  std::optional<std::string> script;  // "-": standard input
  std::optional<long long> frames;
  std::optional<zx::QualityLevel> quality;
  bool check_content = false;
  bool autoplay = false;
  zx::AutoplaySettings autoplay_settings;
  bool help = false;
  bool version = false;
};

template <class T>
bool parse_number(std::string_view s, T& out) {
  // The whole text must be used up, so `60fps` is refused and not read as 60. A value too large
  // for the type is refused as well.
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return !s.empty() && ec == std::errc() && p == s.data() + s.size();
}

// Fills `cl`; returns an error text for anything it does not understand.
std::string parse(int argc, char** argv, CommandLine& cl) {
  // Options are read left to right and a repeated one overwrites the earlier value. The first
  // error ends the reading, so a half-filled `cl` must not be used after an error.
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::optional<std::string> inline_value;
    // Splits `--name=value` at the first equals sign, so `--profile=a=b` names the file `a=b`.
    // Cutting `arg` down to the name lets both spellings meet in the same comparisons below.
    if (const size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string::npos) {
      inline_value = arg.substr(eq + 1);
      arg.resize(eq);
    }
    // Takes the value after the equals sign, or else the next argument, and moves `i` past it so
    // that the loop does not read it as an option. The next argument is taken whatever it looks
    // like, which is what lets `--script -` work.
    auto value = [&](std::string& out) -> std::string {
      if (inline_value) {
        out = *inline_value;
      } else if (i + 1 < argc) {
        out = argv[++i];
      } else {
        return arg + " needs a value";
      }
      return {};
    };
    // Refuses `--headless=no`, which would otherwise switch the option on.
    auto flag = [&](bool& out) -> std::string {
      if (inline_value) return arg + " takes no value";
      out = true;
      return {};
    };
    std::string v, error;
    if (arg == "--headless") {
      error = flag(cl.headless);
    } else if (arg == "--check-content") {
      error = flag(cl.check_content);
    } else if (arg == "--autoplay") {
      error = flag(cl.autoplay);
    } else if (arg == "--mode") {
      // The parser's own message replaces the empty error, but only once a value was found; a
      // missing value keeps the message from value(). The other bot options work the same way.
      if ((error = value(v)).empty()) error = zx::parse_autoplay_mode(v, cl.autoplay_settings);
    } else if (arg == "--level") {
      if ((error = value(v)).empty()) error = zx::parse_autoplay_level(v, cl.autoplay_settings);
    } else if (arg == "--skill") {
      if ((error = value(v)).empty()) error = zx::parse_autoplay_skill(v, cl.autoplay_settings);
    } else if (arg == "--battles") {
      if ((error = value(v)).empty()) error = zx::parse_autoplay_battles(v, cl.autoplay_settings);
    } else if (arg == "--touch") {
      error = flag(cl.autoplay_settings.touch);
    } else if (arg == "--buy-upgrades") {
      error = flag(cl.autoplay_settings.buy_upgrades);
    } else if (arg == "--dev") {
      error = flag(cl.engine.dev);
#ifndef ZORVEX_DEV_BUILD
      // A malformed `--dev=1` keeps its own message; the plain option is refused in builds without
      // ZORVEX_DEV_BUILD.
      if (error.empty()) error = "--dev needs a development build";
#endif
    } else if (arg == "--verbose") {
      error = flag(cl.engine.echo_log);
    } else if (arg == "--help") {
      error = flag(cl.help);
    } else if (arg == "--version") {
      error = flag(cl.version);
    } else if (arg == "--profile") {
      if ((error = value(v)).empty()) cl.engine.profile_path = v;
      // An empty path stands for the default further on, so `--profile=` would quietly open the
      // user's own profile. It is refused here, and the folder options below do the same for their
      // defaults.
      if (error.empty() && v.empty()) error = "--profile needs a file";
    } else if (arg == "--nav-cache") {
      if ((error = value(v)).empty()) cl.engine.nav_cache_dir = v;
      if (error.empty() && v.empty()) error = "--nav-cache needs a folder";
    } else if (arg == "--no-nav-cache") {
      // The option is worded as a negative while the setting is positive, so the flag goes through
      // a local and is turned round.
      bool off = false;
      if ((error = flag(off)).empty()) cl.engine.nav_cache = false;
    } else if (arg == "--content") {
      if ((error = value(v)).empty()) cl.engine.content_dir = v;
      if (error.empty() && v.empty()) error = "--content needs a folder";
    } else if (arg == "--scene") {
      if ((error = value(v)).empty()) cl.scene = v;
      if (error.empty() && v.empty()) error = "--scene needs a name";
    } else if (arg == "--script") {
      if ((error = value(v)).empty()) cl.script = v;
      if (error.empty() && v.empty()) error = "--script needs a file";
    } else if (arg == "--quality") {
      if ((error = value(v)).empty()) {
        // An unknown level leaves the optional empty, which serves as the error test.
        cl.quality = zx::parse_quality(v);
        if (!cl.quality) error = "--quality needs low, medium or high, found '" + v + "'";
      }
    } else if (arg == "--publisher") {
      if ((error = value(v)).empty()) {
        if ((v.rfind("http://", 0) == 0 || v.rfind("https://", 0) == 0) && v.size() > 8 &&
            v.find_first_of(" \t\r\n") == std::string::npos)
          cl.engine.publisher_site = v.back() == '/' ? v : v + "/";
        else
          error = "--publisher needs an http:// or https:// address, found '" + v + "'";
      }
    } else if (arg == "--seed") {
      // The seed is unsigned, so a minus sign does not parse and -1 is refused rather than wrapped
      // to a huge number.
      if ((error = value(v)).empty() && !parse_number(v, cl.engine.seed))
        error = "--seed needs a whole number of 0 or more, found '" + v + "'";
    } else if (arg == "--dt") {
      float dt = 0.f;
      if ((error = value(v)).empty()) {
        // Below 0.1 ms a second of game time takes ten thousand frames: a typo, not a wish.
        if (parse_number(v, dt) && std::isfinite(dt) && dt >= kMinDt && dt <= 1.f)
          cl.engine.dt = dt;
        else
          error = "--dt needs seconds from 0.0001 to 1, found '" + v + "'";
      }
    } else if (arg == "--screenshot") {
      if ((error = value(v)).empty()) cl.screenshot = v;
      if (error.empty() && v.empty()) error = "--screenshot needs a file";
    } else if (arg == "--size") {
      if ((error = value(v)).empty()) {
        const size_t x = v.find('x');
        constexpr int kMaxSide = 8192;
        // The missing separator is tested first, since the two cuts after it depend on its
        // position. For `800x600` x is 3, giving 800 and 600; in `800x600x2` the second part is
        // not a number and the size is refused.
        if (x == std::string::npos || !parse_number(std::string_view(v).substr(0, x), cl.width) ||
            !parse_number(std::string_view(v).substr(x + 1), cl.height) || cl.width < 1 ||
            cl.height < 1 || cl.width > kMaxSide || cl.height > kMaxSide)
          error = "--size needs WIDTHxHEIGHT in pixels, 1 to 8192 each, found '" + v + "'";
      }
    } else if (arg == "--frames") {
      long long n = 0;
      if ((error = value(v)).empty()) {
        // Zero is allowed and means load and run no frame. Refusing negative counts keeps -1 free
        // for play(), which passes it to the window when no count was given.
        if (parse_number(v, n) && n >= 0)
          cl.frames = n;
        else
          error = "--frames needs a count of 0 or more, found '" + v + "'";
      }
    } else {
      // Quotes the argument as typed, with any `=value` that was cut from `arg`.
      error = "unknown option '" + std::string(argv[i]) + "'";
    }
    if (!error.empty()) return error;
  }
  // Tested after the loop, so the order of the two options does not matter. play() relies on this:
  // a screenshot request means that there is a desktop view.
  if (cl.screenshot && cl.headless) return "--screenshot draws pictures and cannot be --headless";
  return {};
}

// Lists every problem found, not just the first, on standard error and returns 1 if there are any,
// so that a build script can test the exit code.
int check_content(const std::filesystem::path& dir) {
  const auto problems = zx::check_content(dir);
  for (const auto& p : problems) std::cerr << p.text() << "\n";
  if (!problems.empty()) return 1;
  std::cout << "content ok\n";
  return 0;
}

// Content problems of the start scene are logged; without --verbose they would go unseen.
void report_errors(zx::Engine& engine) {
  // With echo on, the log lines have already gone out and would appear twice.
  if (engine.options().echo_log) return;
  for (const auto& line : engine.world().log().lines())
    if (line.level == zx::LogLevel::Error) std::cerr << line.text << "\n";
}

void run_frames(zx::Engine& engine, long long n) {
  // The flag is tested before each frame, so a signal ends the run early and the caller carries on
  // as if the count had been reached.
  for (long long i = 0; i < n && !g_stop; ++i) engine.step();
}

// After the script, if any: the frames asked for, headless, in the window or into a picture.
int play(zx::Engine& engine, zx::DesktopView* desktop, const CommandLine& cl) {
  // `desktop` is null in a headless run. The cases are tried in order: picture, window, counted
  // frames, and last an open-ended headless run that ends only when the engine's quit check says
  // so.
  if (cl.screenshot) {
    std::string error;
    // Without --frames a single frame is run for the picture.
    if (!desktop->screenshot(engine, cl.frames.value_or(1), *cl.screenshot, error)) {
      std::cerr << "zorvex: " << error << "\n";
      return 1;
    }
    return 0;
  }
  if (desktop) {
    desktop->run(engine, cl.frames.value_or(-1));
    return 0;
  }
  // Uses the count as given, so a headless `--frames 0` returns at once.
  if (cl.frames) {
    run_frames(engine, *cl.frames);
    return 0;
  }
  while (!engine.quit_requested()) engine.step();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // A balance run reads its own options and runs this binary once a battle.
  if (zx::wants_simulate(argc, argv)) return zx::run_simulate(argc, argv);
  // parse() has no branch for --simulate and would call it unknown, which is why the balance run
  // is split off first.
  CommandLine cl;
  if (std::string error = parse(argc, argv, cl); !error.empty()) {
    std::cerr << "zorvex: " << error << "\n" << kUsage;
    return kUsageError;
  }
  // Help and version are answered only when the whole line was understood, and before anything is
  // opened or written. Help wins if both are given.
  if (cl.help) {
    std::cout << kUsage;
    return 0;
  }
  if (cl.version) {
    std::cout << "zorvex " << ZORVEX_VERSION << "\n";
    return 0;
  }

  zx::register_all_components();
  // Engine would fill this in as well, but the content check and the desktop view need the folder
  // before there is an engine.
  if (cl.engine.content_dir.empty()) cl.engine.content_dir = zx::default_content_dir();
  if (cl.check_content) return check_content(cl.engine.content_dir);

  // Declared before the engine and so destroyed after it: the engine may go on using what the view
  // lent it until its own teardown is over.
  std::unique_ptr<zx::DesktopView> desktop;
  if (!cl.headless) {
    zx::DesktopSettings settings;
    settings.content_dir = cl.engine.content_dir;
    settings.size = {cl.width, cl.height};
    settings.offscreen = cl.screenshot.has_value();
    std::string error;
    // A failure that does not set the fault is reported as a display problem.
    zx::DesktopFault fault = zx::DesktopFault::Display;
    desktop = zx::open_desktop_view(settings, error, fault);
    if (!desktop) {
      std::cerr << "zorvex: " << error << "\n";
      if (fault == zx::DesktopFault::Content)
        std::cerr << "zorvex: the content folder " << settings.content_dir.string()
                  << " is damaged: reinstall the game, or name a whole copy with --content\n";
      else
        std::cerr << "zorvex: without a display, run with --headless (or under xvfb-run for "
                     "--screenshot)\n";
      return 1;
    }
    // Has to come before the engine is made, because Engine takes a copy of these options and
    // later changes to cl.engine would not reach it.
    desktop->prepare(cl.engine);
  }
  // From here on Ctrl+C no longer kills the process but only sets the flag, so any long loop added
  // later has to look at it; the engine's teardown then runs as on a normal exit.
  std::signal(SIGINT, on_signal);
  std::signal(SIGTERM, on_signal);

  zx::Engine engine(cl.engine);
  // Lets code that holds only the engine see the signal, such as the open-ended loop in play().
  engine.set_quit_check([] { return g_stop != 0; });
  // Without --verbose the log stays quiet: a player still learns that progress is not saved.
  if (!cl.engine.echo_log)
    engine.profile().set_saving_listener([](bool saving, const std::string& why) {
      if (saving)
        std::cerr << "zorvex: progress is saved again\n";
      else
        std::cerr << "zorvex: progress is not being saved (" << why
                  << "); it is kept and saving is retried\n";
    });
  // Kept for the runs after this one, as a settings screen would keep it.
  if (cl.quality) engine.profile().set_string(keys::kQuality, zx::quality_name(*cl.quality));
  // The engine has its world and services by now, and no scene is loaded yet.
  if (desktop) desktop->attach(engine);
  std::string scene = cl.scene;
  // A scene named with --scene is used as it is; if it does not exist, the load below fails and
  // names it.
  if (scene.empty()) scene = engine.scenes().exists("startup") ? "startup" : "demo";
  const bool loaded = engine.scenes().load_now(scene);
  // Comes before the test of `loaded`, so that the reasons in the log are printed ahead of the
  // final message when the load fails.
  report_errors(engine);
  if (!loaded) {
    std::cerr << "zorvex: the scene '" << scene << "' could not be loaded from "
              << cl.engine.content_dir.string() << "\n";
    return 1;
  }

  // One --seed drives both the world and the bot. It is set even without --autoplay, because the
  // script command added below takes the same settings.
  cl.autoplay_settings.seed = cl.engine.seed;
  if (cl.autoplay) zx::install_autoplay(engine.world(), engine.profile(), cl.autoplay_settings);
  if (cl.script) {
    zx::Driver driver(engine);
    // The driver is given the flag directly, so that a signal can stop a script as well as the
    // frames after it.
    driver.set_stop_check([] { return g_stop != 0; });
    // The commands are added before run(), and those of the view only if there is one: a headless
    // script does not have them.
    zx::add_autoplay_command(driver, cl.autoplay_settings);
    zx::add_service_commands(driver);
    if (desktop) desktop->add_commands(driver);
    int result = 0;
    if (*cl.script == "-") {
      result = driver.run(std::cin, "stdin");
    } else {
      // A folder opens as a stream that reads nothing: it would pass as an empty script.
      std::error_code ec;
      // An error while looking counts as not a folder; the attempt to open the file then reports
      // the problem.
      if (std::filesystem::is_directory(*cl.script, ec)) {
        std::cerr << "zorvex: the script '" << *cl.script << "' is a folder\n";
        return 1;
      }
      std::ifstream file(*cl.script);
      if (!file) {
        std::cerr << "zorvex: cannot read the script '" << *cl.script << "'\n";
        return 1;
      }
      result = driver.run(file, *cl.script);
    }
    // A failed script ends the run here with 1, whatever code the driver gave, and the frames
    // asked for are not run.
    if (result != 0) return 1;
    // A headless script run ends with its frames; a window stays open until closed.
    if (!desktop && !cl.frames && !cl.autoplay) return 0;
  }
  // Only the headless bot run goes this way and takes its exit code from run_autoplay(). With a
  // window or a picture the bot installed above plays inside the frames that play() runs.
  if (cl.autoplay && !desktop)
    return zx::run_autoplay(engine, cl.frames, std::cout, [] { return g_stop != 0; });
  return play(engine, desktop.get(), cl);
}
