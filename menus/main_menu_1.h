#pragma once

#include "platform/scene/describe.h"

// The hub of the menu scene: the play, mode and level buttons that start a battle through the
// loading panel. (Settings, store, selection pages and links join it later.)
class main_menu_1 : public zx::Component {
  ZX_COMPONENT(main_menu_1)
 public:
  static int mission_no;
  static zx::Ref<main_menu_1> instance;

  zx::Ref<zx::Object> main_menu_panel;
  zx::Ref<zx::Object> level_selection_panel;
  int level_no = 1;
  int levels_unlocked = 1;
  zx::Ref<zx::Object> ads_obj;
  zx::Ref<zx::Object> loading_panel;

  void awake() override { instance = zx::ref_to(*this); }
  void start() override;

  void play_btn_presssed();
  void BackOfModeSelection();
  void ModeSelected(int ModeNum);
  void Survival_Mode();
  void level_btn_pressed(int level_no_pressed);
  void LockButtonPressed();
  void back_of_level_selection_pressed();

  void Show_Banner(int Pr_BannerType);
  void Hide_Banner();

 private:
  void set_panel(const zx::Ref<zx::Object>& panel, bool on);
  void start_battle(bool survival);
  void sound(const char* message);
};
