#pragma once

#include <vector>

#include "platform/scene/describe.h"

// The weapon upgrade page: one stats view per weapon number, the first weapon's unless the
// session names another.
class weapons_upgrade : public zx::Component {
  ZX_COMPONENT(weapons_upgrade)
 public:
  static bool is_weapon_selection;

  int current_weapon = 0;
  std::vector<zx::Ref<zx::Object>> guns;
  zx::Ref<zx::Object> weapons_selection_panel;

  void on_enable() override;
  void back_pressed();
};
