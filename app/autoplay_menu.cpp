// The bot's way through the menu: the language picker of a first start, the hub's play
// button, and on the level page the mode button or the level's own button, turning pages to
// find it; the weapon and robot pages' next buttons when they come up. Between battles it
// leaves the results page by its next button after a won campaign level, else by home.

#include <algorithm>
#include <string>

#include "app/autoplay.h"
#include "battle/InGameGUI.h"
#include "menus/LevelUnlockedHandler.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/scene/scene_manager.h"
#include "platform/storage/profile_store.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_events.h"

namespace zx {

namespace {

constexpr const char* kMenuScene = "main_menu";
constexpr const char* kBattleScene = "1";

// The menu's real buttons, when the menu scene has them.
constexpr const char* kMenuOps[] = {"play_btn_presssed", "ModeSelected", "Survival_Mode",
                                    "LevelButtonPressed", "level_btn_pressed"};

// Frames the menu is given to show its buttons, and to bring up the level asked for.
constexpr long long kMenuSettleFrames = 3;
constexpr long long kMenuGiveUpFrames = 600;
// Frames the results page is given before its buttons are pressed.
constexpr long long kResultsSettleFrames = 30;

// The level a level-page button starts, or 0.
int level_of(const Button& button) {
  for (const Binding& b : button.on_click) {
    if (b.operation != "LevelButtonPressed" || !b.argument_object) continue;
    if (const auto* level = b.argument_object->get_component<LevelUnlockedHandler>())
      return level->MyLevel;
  }
  return 0;
}

}  // namespace

void Autoplay::menu() {
  if (world_.scenes().active_scene() == kBattleScene) {
    stage_ = Stage::Loading;
    return;
  }
  if (world_.scenes().active_scene() != kMenuScene || stage_frames_ < kMenuSettleFrames) return;
  if (menu_fallback_used_) return;  // the loading panel is on its way

  const bool real_menu = std::any_of(std::begin(kMenuOps), std::end(kMenuOps),
                                     [&](const char* op) { return has_button(op); });
  // A level beyond the player's progress has no button that starts it.
  const bool locked =
      settings_.mode == AutoplayMode::Campaign && level_ > profile_.get_int("levels_unlocked", 1);
  if (real_menu && !locked && stage_frames_ < kMenuGiveUpFrames) {
    press_button("language_selection_panel", 1);  // first start: the language comes first
    // A shopping bot also shops before its first battle, with what the profile holds.
    if ((!done_.empty() || settings_.buy_upgrades) && between_battles_ && !between_done_) {
      between_done_ = between_battles_(*this);
      return;
    }
    // The weapon and robot pages a level button leads through.
    if (press_button("next_pressed")) return;
    if (!press_battle_button()) press_button("play_btn_presssed");
    return;
  }
  start_battle_like_the_menu();
}

// The button that starts the battle asked for, when the level page shows it.
bool Autoplay::press_battle_button() {
  switch (settings_.mode) {
    case AutoplayMode::Survival:
      return press_button("Survival_Mode");
    case AutoplayMode::Tdm:
      return press_button("ModeSelected", 1);
    case AutoplayMode::Campaign:
      break;
  }
  // The first battle of a run plays the highest unlocked level by the campaign button; later
  // ones, back from the results, pick their level on the level page.
  const int unlocked = profile_.get_int("levels_unlocked", 1);
  if (done_.empty() && level_ == unlocked && press_button("ModeSelected", 0)) return true;
  if (press_level_button(level_)) return true;
  if (level_ == unlocked && press_button("ModeSelected", 0)) return true;
  return turn_level_page();
}

bool Autoplay::press_level_button(int level) {
  auto* events = world_.service<UiEvents>();
  if (!events) return false;
  // Walked by index: a tap that loads a scene at once makes the list anew.
  for (size_t i = 0; i < lookups_.buttons().size(); ++i) {
    Button* b = lookups_.buttons()[i].get();
    if (!b || b->destroyed() || !b->object().active_in_scene()) continue;
    if (!b->can_press() || level_of(*b) != level) continue;
    if (events->tap(b->object()).ok) return true;
  }
  return false;
}

// The level is on another page: one page on, and the next frame looks again.
bool Autoplay::turn_level_page() {
  return press_button("next_btn_click");
}

void Autoplay::back_to_menu() {
  if (world_.scenes().active_scene() == kMenuScene) {
    stage_ = Stage::Menu;
    return;
  }
  if (stage_frames_ < kResultsSettleFrames || leaving_results_) return;
  // A rating question may stand over the results, and a deathmatch's shows its robots first.
  if (press_button("yes_or_no", 0) || press_button("ContinuePressed")) return;
  const AutoplayReport& last = done_.back();
  if (settings_.mode == AutoplayMode::Campaign && last.outcome == "won" &&
      press_button("next_button_pressed")) {
    ++level_;
    leaving_results_ = true;
    return;
  }
  leaving_results_ = press_button("home_btn_pressed");
}

}  // namespace zx
