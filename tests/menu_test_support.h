#pragma once

// What the menu tests share: opening the menu scene on a fresh run of the game, and a
// component that hears the sounds the menu sends the main camera and the banners it asks the
// ad object for.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/engine.h"
#include "platform/scene/describe.h"
#include "platform/scene/scene_manager.h"
#include "platform/storage/profile_store.h"
#include "tests/game_test_support.h"

namespace zx::test {

struct MenuStart {
  int language = 1;  // "language_selected"; 0 leaves it unset, so the first start's picker shows
  std::function<void(ProfileStore&)> prepare = nullptr;  // more of the profile, before the menu
  int frames = 2;                                        // frames run once the menu is loaded
};

// A new run of the game, as a new process would start it, on the profile file `profile` and
// the menu scene. Call it through ASSERT_NO_FATAL_FAILURE where the test goes on after it.
inline void open_menu_scene(std::unique_ptr<Engine>& engine, const std::filesystem::path& profile,
                            const MenuStart& start = {}) {
  engine.reset();
  reset_game_session();
  EngineOptions o;
  o.profile_path = profile;
  engine = std::make_unique<Engine>(o);
  if (start.language) engine->profile().set_int("language_selected", start.language);
  if (start.prepare) start.prepare(engine->profile());
  ASSERT_TRUE(engine->scenes().load_now("main_menu"));
  for (int i = 0; i < start.frames; ++i) engine->step();
}

class Heard : public Component {
  ZX_COMPONENT(Heard)
 public:
  std::vector<std::string> messages;
  void Click() { messages.push_back("Click"); }
  void play_back_sound() { messages.push_back("play_back_sound"); }
  void LockButton() { messages.push_back("LockButton"); }
  void ShowBanner(int type) { messages.push_back("ShowBanner " + std::to_string(type)); }
  void HideBanner() { messages.push_back("HideBanner"); }
  int count(const std::string& m) const {
    return static_cast<int>(std::count(messages.begin(), messages.end(), m));
  }
};

inline void Heard::describe(Describe<Heard>& d) {
  d.op("Click", &Heard::Click)
      .op("play_back_sound", &Heard::play_back_sound)
      .op("LockButton", &Heard::LockButton)
      .op("ShowBanner", &Heard::ShowBanner)
      .op("HideBanner", &Heard::HideBanner);
}

}  // namespace zx::test
