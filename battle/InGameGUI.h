#pragma once

#include <string>
#include <vector>

#include "platform/core/assets.h"
#include "platform/scene/describe.h"
#include "state/battle_outcomes.h"

namespace zx {
class Image;
class Text;
}  // namespace zx

class game_starter;
class EnemyWaveSystem;
class GameManager;

// The in-battle HUD. Its class-wide flags are shared with the mission placements.
class InGameGUI : public zx::Component, public BattleOutcomes {
  ZX_COMPONENT(InGameGUI)
 public:
  static zx::Ref<InGameGUI> instance;
  static int ads_counter;

  // Back to the values at the start of the application (tests, a fresh session).
  static void reset_session();

  void awake() override;
  void start() override;
  void update() override;

  // ---- HUD ----
  zx::Ref<zx::Text> CurrentEnemyKillCOunt;
  zx::Ref<zx::Image> HeadShotImage;
  zx::Ref<zx::Text> PlayerDeathsCount;
  zx::Ref<zx::Text> EnemyDeathCount;
  zx::Ref<zx::Object> fade;
  zx::Ref<zx::Object> EnemyKill;  // kill banner
  zx::Ref<zx::Object> MissionObjectives_Panel;
  int level_no = 1;
  int total_air_strikes = 0;
  int total_medic_packs = 0;
  int total_shields = 0;
  zx::Ref<zx::Text> air_strike_count;
  zx::Ref<zx::Text> medi_kit_count;
  zx::Ref<zx::Text> enemies_killed_count;
  // The battle item user, found by its tag; reached by message so a scene without it plays on.
  zx::Ref<zx::Object> store_controller;
  zx::Ref<GameManager> manager_script;
  zx::Ref<zx::Object> ads_obj;
  int Mode = 0;  // 0 playing, 1 paused, 2 battle over
  bool AirStrikePressed = false;
  bool Active = false;  // automatic fire is on
  // The object carrying the aim assist; its IsAutoShootAllowed flag is driven from here.
  zx::Ref<zx::Object> AutoSHootScript;
  zx::SpriteRef OffAutoShootSprite;
  zx::SpriteRef OnAutoShootSprite;
  zx::Ref<zx::Image> AutoShootImage;
  zx::Ref<zx::Object> FireButton;
  zx::Ref<EnemyWaveSystem> WaveSystem;
  zx::Ref<zx::Object> GamePlayCanvas;
  zx::Ref<zx::Object> GamePLayUiCanvas;
  zx::Ref<zx::Object> InGameCanvas;
  zx::Ref<game_starter> StarterScript;
  zx::Ref<zx::Object> loading_obj;
  zx::Ref<zx::Object> store_panel;
  zx::Ref<zx::Object> ingame_penel;
  zx::Ref<zx::Object> pause_panel;
  zx::Ref<zx::Object> level_success_panel;
  zx::Ref<zx::Object> level_fail_panel;
  zx::Ref<zx::Object> scrath_panel;
  zx::Ref<zx::Object> want_to_rate;
  zx::Ref<zx::Object> rate_us_panel;
  zx::Ref<zx::Object> share_us_panel;
  zx::Ref<zx::Object> share_added_coins;
  zx::Ref<zx::Object> doubled_panel;
  zx::Ref<zx::Object> reward_panel;
  zx::Ref<zx::Object> not_enough_panel;
  zx::Ref<zx::Object> Radar;
  std::vector<zx::Ref<zx::Object>> WeaponButtons;

  // ---- Results ----
  bool is_game_ended = false;
  bool game_status = false;
  int soldier_killed = 0;
  int head_shot_count = 0;
  int infantry_units_killed = 0;
  int heli_destroyed = 0;
  int total_coins = 0;
  zx::Ref<zx::Object> CompaignSuccessPanel;
  zx::Ref<zx::Object> TdmSuccessPanel;
  zx::Ref<zx::Object> Weapons;
  zx::Ref<zx::Text> game_end_total_coins;
  zx::Ref<zx::Text> game_end_enimies_killed_count;
  zx::Ref<zx::Text> game_end_HeadShots_count;
  zx::Ref<zx::Text> double_coins_text;
  std::vector<zx::Ref<zx::Text>> TextsForFillingUp;  // kills of the four, then their deaths
  std::vector<zx::Ref<zx::Text>> CharShowTexts;
  zx::Ref<zx::Object> CharShowPanel;
  zx::Ref<zx::Object> VictoryPanelAfterCharShow;
  zx::Ref<zx::Object> VictoryTextOnCharShowPanel;
  zx::Ref<zx::Object> DefeatTextOnCharShowPanel;
  zx::Ref<zx::Object> VictoryTextOnVictoryPanelAfterCharShow;
  zx::Ref<zx::Object> DefeatTextOnVictoryPanelAfterCharShow;
  zx::Ref<zx::Text> PlayerDeaths;
  zx::Ref<zx::Text> EnemyDeaths;
  // Extra pay-outs already granted this battle: each is paid once at most.
  bool coins_doubled = false;
  bool share_bonus_paid = false;
  // The share sheet really got a share this battle; only then is the bonus paid.
  bool share_happened = false;
  // "levels_unlocked" as the battle began, before a victory raises it.
  int levels_unlocked_at_start = 1;

  // ---- Buttons ----
  void start_the_game();  // forwarded to the level starter
  void AutoShootButtonPressed();
  void paused_btn_pressed();
  void resume_pressed();
  void restart_btn_pressed();
  void home_btn_pressed();
  void next_button_pressed();
  void air_strike_pressed();
  void medi_kit_pressed();
  void buy_button_pressed();
  void Hide_Mission_Panel();
  void rate_us_pressed();
  void yes_or_no(int temp);
  void coins_add_pressed();
  void update_soldier_killed();

  // ---- Called by other components ----
  // What the fighting reports.
  void enemy_died() override;
  void head_shot() override { PlayHeadShot(); }
  void scores_changed() override { UpdateDeathCounts(); }
  void air_strike_over() override { AirStrikePressed = false; }
  // Flashes the head-shot badge. Virtual so tests can record it.
  virtual void PlayHeadShot();
  void OffHeadShot();
  // Refreshes the team-deathmatch scoreboard.
  virtual void UpdateDeathCounts();
  void set_items_gui_values(int air_strike_value, int medic_pack_value, int shield_count_value);
  void UpdateLoadOutGui();
  void refresh_values();
  void start_play();
  void Show_Banner(int Pr_BannerType);
  void Hide_Banner();
  void show_ad_with_date_checker(int Pr_InitType);
  void show_ad_without_date_checker(int Pr_InitType);
  void oprn_rate_check();

  // ---- End of battle ----
  // Every end of a battle arrives here; only the first one of a battle acts.
  void game_is_ended(bool status);
  void make_game_end_mode();
  void reward_video_add_coins();
  void ContinuePressed();
  void share_game();
  void simple_share();
  void share_add_coins();
  void share_close_btn();
  void ok_pressed_doubled();
  void ok_pressed_share_added_coins();
  void close_reward_panel();
  void success_effect_completed();
  void OffAllEnemies();

  // The highest level the battle scene defines, or 0 when it does not say.
  int last_defined_level() const;

 private:
  bool share_through_bridge();
  zx::Routine payout_routine();
  zx::Routine defeat_routine();
  void tdm_scoreboard();
  void results_page();
  void read_auto_shoot_setting();
  void set_auto_shoot_allowed(bool allowed);
  void set_auto_shoot_face(bool on);
  void open_store_page(int page);
  void rate_check();
  void leave_through_loading(const char* message, const std::string& scene);
  void click(const char* sound = "Click");
  int kill_target() const;
  zx::Object* player_object() const;
  void hide_head_shot();
  void show_head_shot(bool on);
  void show_total_coins();
};
