#pragma once

#include "platform/gui/gui.h"
#include "platform/scene/describe.h"

// Developer overlay of the selection scenes: logs what the next battle would use, and draws
// three buttons that bring up the weapon page and load the two selection scenes directly.
class test_weapon_selection : public zx::Component {
  ZX_COMPONENT(test_weapon_selection)
 public:
  zx::Ref<zx::Object> weapon_sel_menu;

  void start() override;
  void late_update() override;

  void select_weapon_selection();

 private:
  zx::GuiStyle style_;
};
