#pragma once

#include "platform/scene/describe.h"

// The item store page, in the menu and in the battle. Inside a battle it holds the battle
// still while it shows, and its back button returns to the page it was opened from. The
// offers and their purchases join it with the menu's store pages.
class store_selection : public zx::Component {
  ZX_COMPONENT(store_selection)
 public:
  zx::Ref<zx::Object> LevelSelectionPanel;
  bool is_game_play = false;  // an object tagged "Player" existed when the store started
  int total_coins = 0;
  int total_medi_pack = 0;
  int total_air_strike_pack = 0;
  zx::Ref<zx::Object> prev_panel;
  int active_panel_no = 0;
  zx::Ref<zx::Object> ads_obj;

  void start() override;
  void on_enable() override;
  void on_disable() override;

  void get_count_of_items();
  void back_pressed();
  void set_prev_panel(zx::Ref<zx::Object> obj);

 private:
  void show_banner(int type);
  void hide_banner();
  void pause_battle();
};
