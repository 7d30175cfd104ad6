/*
 * Decides whether the help is visible: an explicit choice through set_shown() wins for good, and
 * until then a timer started by the first battle decides.
 */
#include "app/help_overlay.h"

#include "battle/game_starter.h"

namespace zx {

void HelpOverlay::late_update(float) {
  // The start time is taken once, so later battles do not bring the help back.
  if (battle_started_) return;
  const game_starter* starter = world_.find_object_of_type<game_starter>();
  if (starter && starter->once_called) battle_started_ = world_.time().realtime_since_startup();
}

void HelpOverlay::set_shown(bool shown) {
  chosen_ = true;
  visible_ = shown;
}

bool HelpOverlay::shown() const {
  if (chosen_) return visible_;
  return battle_started_ && world_.time().realtime_since_startup() - *battle_started_ < kSeconds;
}

}  // namespace zx
