#pragma once

#include "platform/scene/describe.h"

// The rating pop-up: of the menu (shown on exit, its close quits) or of the battle (its
// rate button remembers that the player rated).
class rate_us_panel : public zx::Component {
  ZX_COMPONENT(rate_us_panel)
 public:
  zx::Ref<zx::Object> mainmenuPanel;

  void on_enable() override;

  void rate_us_pressed();
  void rate_us_ingame_pressed();
  void close_ingame_pressed();
  void close_main_menu_pressed();
};
