#pragma once

#include <optional>

#include "platform/core/world.h"

namespace zx {

// When the desktop client shows its list of controls. Not at launch, where it would cover
// the consent dialog, but for the first seconds of the first battle, from the moment its
// start panel goes; H or F2 toggles it at any time, and from then on the player's choice
// holds. It steps with the world, in the world's real time, so that off-screen pictures and
// scripts see what the window does.
class HelpOverlay : public Service {
 public:
  static constexpr double kSeconds = 5.0;

  explicit HelpOverlay(const World& world) : world_(world) {}

  void late_update(float dt) override;
  void toggle() { set_shown(!shown()); }
  void set_shown(bool shown);
  bool shown() const;

 private:
  const World& world_;
  std::optional<double> battle_started_;
  bool chosen_ = false;  // the player has toggled it
  bool visible_ = false;
};

}  // namespace zx
