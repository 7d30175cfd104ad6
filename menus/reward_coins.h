#pragma once

#include "platform/scene/describe.h"

// The coin reward panel: it covers whatever page is open while it shows, and its OK button
// brings that page back.
class reward_coins : public zx::Component {
  ZX_COMPONENT(reward_coins)
 public:
  zx::Ref<zx::Object> main_menu_panel;
  zx::Ref<zx::Object> setting_menu_panel;
  zx::Ref<zx::Object> level_selection_panel;
  zx::Ref<zx::Object> character_Selection;
  zx::Ref<zx::Object> nec_panel;
  zx::Ref<zx::Object> prev_panel;
  zx::Ref<zx::Object> ads_obj;

  void on_enable() override;
  void set_prev_panel(zx::Ref<zx::Object> setter_obj);
  void ok_pressed();
};
