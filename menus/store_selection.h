#pragma once

#include <string>
#include <vector>

#include "platform/scene/describe.h"

// The item store page, in the menu and in the battle: medical kits, air strikes and armour
// bought with coins, on pages turned by StorePanels. Inside a battle it holds the battle still
// while it shows, and its back button returns to the page it was opened from.
class store_selection : public zx::Component {
  ZX_COMPONENT(store_selection)
 public:
  zx::Ref<zx::Object> LevelSelectionPanel;
  zx::Ref<zx::Object> mainMenu;
  zx::Ref<zx::Object> nec_panel;
  zx::Ref<zx::Object> loading_panel;
  bool is_game_play = false;  // an object tagged "Player" existed when the store started
  int total_coins = 0;
  int total_medi_pack = 0;
  int total_air_strike_pack = 0;
  zx::Ref<zx::Object> prev_panel;
  zx::Ref<zx::Object> prev_panel_for_header;
  int active_panel_no = 0;
  zx::Ref<zx::Object> ads_obj;
  std::vector<zx::Ref<zx::Object>> MedicPanels;  // slot 0 stays empty
  int MedicNum = 1;
  std::vector<zx::Ref<zx::Object>> AirSTrikePanels;  // slot 0 stays empty
  int AirSTrikeNum = 1;

  void start() override;
  void on_enable() override;
  void on_disable() override;

  void get_count_of_items();
  void buy_medic_pack(zx::Ref<zx::Object> obj_clicked);
  void buy_air_strike_pack(zx::Ref<zx::Object> obj_clicked);
  void buy_armour_pack(zx::Ref<zx::Object> obj_clicked);
  void play_btn_pressed();
  void back_pressed();
  void set_prev_panel(zx::Ref<zx::Object> obj);
  void prev_panel_rec(zx::Ref<zx::Object> obj);
  void panel_active_click(int no);
  void button_active_click(int no);
  void NextMedicPressed();
  void PreMedicPressed();
  void NextAirSTrikePressed();
  void PreAirSTrikePressed();

 private:
  void buy_stack(zx::Object* clicked, const char* key);
  void not_enough_coins();
  void show_banner(int type);
  void hide_banner();
  void pause_battle();
};
