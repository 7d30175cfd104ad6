#pragma once

#include <vector>

#include "platform/scene/describe.h"

class SelectedGun;

// The weapon page: one model per weapon number (slot 0 stays empty), browsed one at a time,
// bought with coins, equipped, and its stats page opened. Its next button leads to the robot
// page.
class weapon_selection : public zx::Component {
  ZX_COMPONENT(weapon_selection)
 public:
  static bool is_weapon_selection;

  int total_weapons = 2;
  int current_weapon = 0;
  std::vector<zx::Ref<SelectedGun>> Robots;
  std::vector<zx::Ref<zx::Object>> guns;
  std::vector<zx::Ref<zx::Object>> guns_activated_blip;
  zx::Ref<zx::Object> loading_panel;
  zx::Ref<zx::Object> not_enough_coinobj;
  zx::Ref<zx::Object> level_sel_panel;
  zx::Ref<zx::Object> store_panel;
  zx::Ref<zx::Object> weapon_button;
  zx::Ref<zx::Object> upgrade_panel;
  std::vector<zx::Ref<zx::Object>> upgrade_guns;
  zx::Ref<zx::Object> ads_obj;
  int level_no = 0;
  zx::Ref<zx::Object> MainMenuPanel;

  void awake() override;
  void on_enable() override;

  void next_weapon_btn_click(int wep_no);
  void next_weapon_btn_click_2();
  void prev_weapon_btn_click();
  void buy_weapon(zx::Ref<zx::Object> coins_req);
  void upgrade_weapon(int n);
  void back_of_upgrade();
  void next_pressed();
  void back_pressed();
  void open_store();
  void rate_us_pressed();
  void Test_Weapon(int weapon_no);
  void set_game_data_values();

 private:
  void show_equipped();
  void show_weapon(int n);
  void put_on_robots();
};
