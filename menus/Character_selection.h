#pragma once

#include <vector>

#include "platform/scene/describe.h"

// The robot page: one model per robot number (slot 0 stays empty), browsed, bought and
// equipped like the weapons, with a row of picker buttons. Its next button starts the battle.
class Character_selection : public zx::Component {
  ZX_COMPONENT(Character_selection)
 public:
  static bool is_character_selection;
  static zx::Ref<Character_selection> instance;

  int total_characters = 2;
  int current_character = 0;
  std::vector<zx::Ref<zx::Object>> Buttons;
  std::vector<zx::Ref<zx::Object>> guns;
  std::vector<zx::Ref<zx::Object>> guns_activated_blip;
  zx::Ref<zx::Object> loading_panel;
  zx::Ref<zx::Object> not_enough_coinobj;
  zx::Ref<zx::Object> level_sel_panel;
  zx::Ref<zx::Object> store_panel;
  zx::Ref<zx::Object> character_button;
  zx::Ref<zx::Object> upgrade_panel;
  std::vector<zx::Ref<zx::Object>> upgrade_guns;
  zx::Ref<zx::Object> ads_obj;
  int level_no = 0;
  zx::Ref<zx::Object> MainMenuPanel;

  void awake() override;
  void on_enable() override;

  void next_character_btn_click(int wep_no);
  void next_character_btn_click_2();
  void prev_character_btn_click();
  void buy_character(zx::Ref<zx::Object> coins_req);
  void upgrade_character(int n);
  void back_of_upgrade();
  void next_pressed();
  void back_pressed();
  void open_store();
  void rate_us_pressed();
  void Test_character(int character_no);
  void set_game_data_values();

 private:
  void show_equipped();
  void show_character(int n);
  void update_picker_buttons();
};
