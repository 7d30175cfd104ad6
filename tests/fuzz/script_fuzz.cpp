// libFuzzer target: the script language, every line of the input run on a small headless
// world (demo and UI components, a Profile on disk). A bad line may fail but never crash;
// frames, wait and until share a small frame budget so a long wait ends the input quickly.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "app/demo_components.h"
#include "app/driver.h"
#include "platform/core/world.h"
#include "platform/scene/describe.h"
#include "platform/scene/scene_manager.h"
#include "platform/storage/profile_store.h"
#include "platform/ui/ui_registration.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFrameBudget = 120;

// Panel carries two counters and a caption; Lamp blinks; Off is an inactive root; Canvas
// holds a button and a text for taps and text checks.
constexpr const char* kScene = R"({"objects": [
  {"name": "Panel",
   "components": [{"type": "Counter", "display": "Panel/Caption", "goal": 3},
                  {"type": "Counter", "count": 10, "profile_key": "panel_count"},
                  {"type": "Caption", "text": "hello"}],
   "children": [{"name": "Caption", "components": [{"type": "Caption"}]},
                {"name": "Closed", "active": false}]},
  {"name": "Lamp",
   "components": [{"type": "Beacon", "light": "Lamp/Bulb", "interval": 0.05}],
   "children": [{"name": "Bulb"}]},
  {"name": "Off", "active": false, "components": [{"type": "Counter"}],
   "children": [{"name": "Inner"}]},
  {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}],
   "children": [{"name": "Yes", "components": [{"type": "RectTransform"}, {"type": "Image"},
                                               {"type": "Button"}, {"type": "Text", "text": "Yes"}]}]}
]})";

const fs::path& work_dir() {
  static const fs::path dir = [] {
    std::string pattern = (fs::temp_directory_path() / "zx-fuzz-script-XXXXXX").string();
    const fs::path d(mkdtemp(pattern.data()));
    fs::create_directories(d / "content" / "scenes");
    std::ofstream(d / "content" / "scenes" / "fuzz.json") << kScene;
    zx::register_app_components(zx::registry());
    zx::register_ui_components(zx::registry());
    return d;
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path& dir = work_dir();
  fs::remove(dir / "profile.db");
  zx::ProfileStore profile(dir / "profile.db");
  zx::World world(7);
  world.set_profile(&profile);
  world.set_scenes(std::make_unique<zx::SceneManager>(world, dir / "content"));
  if (!world.scenes().load_now("fuzz")) std::abort();

  zx::Driver driver(world, &profile);
  std::ostringstream out, err;
  driver.set_output(out);
  driver.set_errors(err);
  int frames = 0;
  driver.set_stop_check([&frames] { return ++frames > kFrameBudget; });

  const std::string_view text(reinterpret_cast<const char*>(data), size);
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    (void)driver.run_line(text.substr(start, end - start));
    start = end + 1;
  }
  // Whatever the lines stored, the Profile can still be listed.
  (void)driver.run_line("dump profile");
  return 0;
}
