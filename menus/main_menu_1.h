#pragma once

#include "platform/scene/describe.h"

// The hub of the menu scene: every page of the menu is switched on and off from here, and
// every hub button (play, modes, maps, levels, weapons, settings, language, store, coins,
// links, exit) lands in one of its handlers.
class main_menu_1 : public zx::Component {
  ZX_COMPONENT(main_menu_1)
 public:
  static int mission_no;
  bool isMusicMute = false;
  bool isSoundMute = false;
  zx::Ref<zx::Object> main_menu_panel;
  zx::Ref<zx::Object> setting_menu_panel;
  zx::Ref<zx::Object> level_selection_panel;
  zx::Ref<zx::Object> Weapon_Selection;
  zx::Ref<zx::Object> Character_Selection;
  zx::Ref<zx::Object> Weapon_Upgrade_panel;
  zx::Ref<zx::Object> languages_panel;
  zx::Ref<zx::Object> store_panel;
  zx::Ref<zx::Object> nec_panel;
  zx::Ref<zx::Object> rate_us_panel;
  zx::Ref<zx::Object> share_panel;
  zx::Ref<zx::Object> want_to_rate;
  zx::Ref<zx::Object> reward_panel;
  int level_no = 1;
  int levels_unlocked = 1;
  zx::Ref<zx::Object> ads_obj;
  bool once = false;
  bool first_time = false;
  static zx::Ref<main_menu_1> instance;
  zx::Ref<zx::Object> MapSelection;
  zx::Ref<zx::Object> loading_panel;

  void awake() override { instance = zx::ref_to(*this); }
  void on_enable() override;
  void start() override;

  void Show_Banner(int Pr_BannerType);
  void Hide_Banner();
  void show_ad_with_date_checker(int Pr_InitType);
  void show_ad_without_date_checker(int Pr_InitType);

  void play_btn_presssed();
  void BackOfModeSelection();
  void ModeSelected(int ModeNum);
  void Survival_Mode();
  void LevelButtonPressed(zx::Ref<zx::Object> PrButton);
  void level_btn_pressed(int level_no_pressed);
  void LockButtonPressed();
  void back_of_level_selection_pressed();
  void MapSelected(int i);
  void back_of_Map_selection_pressed();
  void weapon_selection_Pressed();
  void Back_weapon_selection_Pressed();
  void setting_btn_pressed();
  void back_of_setting_pressed();
  void music_clicked(zx::Ref<zx::Object> button_clicked);
  void sound_clicked(zx::Ref<zx::Object> sound_btnClicked);
  void language_change();
  void language_selection_panel(int lang_id);
  void language_has_been_changed();
  void store_open(int i);
  void nec_open();
  void close_reward_panel();
  void more_game_pressed();
  void open_more_games1();
  void rate_us_btn_pressed();
  void privacy_btn();
  void share_game();
  void share_close_main_menu_pressed();
  void fb_btn() {}
  void exit();
  void yes_or_no(int temp);
  void show_pop_up();

 private:
  // Hides `from` and shows `to`; a page that is not in the scene leaves `from` showing, so a
  // button of a page still to come never leaves the player with an empty screen.
  bool switch_page(const zx::Ref<zx::Object>& from, const zx::Ref<zx::Object>& to);
  void set_panel(const zx::Ref<zx::Object>& panel, bool on);
  void read_levels_unlocked();
  void set_level(int level);
  void set_mode(int mode_num, bool survival);
  void start_battle();
  void open_with_return(const zx::Ref<zx::Object>& opened, const char* tag,
                        std::initializer_list<const zx::Ref<zx::Object>*> pages);
  void open_link(const std::string& url);
  void quit();
  void sound(const char* message);
};
