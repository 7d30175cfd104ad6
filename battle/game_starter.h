#pragma once

#include <vector>

#include "platform/core/assets.h"
#include "platform/scene/describe.h"
#include "state/level_layout.h"
#include "state/records.h"

class EnemyWaveSystem;
class InGameGUI;

// The level starter of a battle scene: places the player and hands out spawning points.
class game_starter : public zx::Component, public LevelLayout {
  ZX_COMPONENT(game_starter)
 public:
  // Spawning points of the chosen environment; each may carry a route (WaypointGroup) below it.
  std::vector<zx::Ref<zx::Object>> SpawningPoints;
  std::vector<zx::Ref<zx::Object>> SniperSpawningPoints;
  std::vector<zx::Ref<zx::Object>> SpawningPointsPlayersTdm;
  std::vector<zx::Ref<zx::Object>> SpawningPointsEnemyTdm;
  std::vector<zx::Ref<zx::Object>> SpawningPointsSniperEnemyTdm;
  std::vector<zx::Ref<zx::Object>> ExploisionBarrelSpawningPoints;
  bool SnipersAllowed = false;
  zx::Ref<zx::Object> ZoomTut;

  std::vector<zx::ClipRef> LevelStartVocals;
  // Robot models, indexed by the equipped robot number.
  std::vector<zx::TemplateRef> ThirPersonCharacters;
  zx::Ref<zx::Object> LoadOutPanel;
  int PlayerSpawnedPoint = 0;
  zx::Ref<EnemyWaveSystem> WaveSystem;
  bool once_called = false;
  zx::Ref<zx::Object> start_panel;
  // The rig moved to spawning points; FpsPlayer is the player object below it.
  zx::Ref<zx::Object> Player;
  zx::TemplateRef PlayersTdm;
  zx::Ref<InGameGUI> ingameguiScript;
  zx::Ref<zx::Object> ads_obj;
  std::vector<zx::Ref<zx::Object>> OnTdmMode;
  std::vector<zx::Ref<zx::Object>> OffOnTdmMode;
  zx::Ref<zx::Object> HudNavigationCanvas;
  zx::Ref<zx::Object> FireButton;
  zx::Ref<zx::Object> JoyStick;
  zx::Ref<zx::Object> WeaponSwitchButton;
  zx::Ref<zx::Object> PauseButton;
  zx::Ref<zx::Object> ZoomButton;
  zx::Ref<zx::Object> JumpButton;
  zx::Ref<zx::Object> CrouchButton;
  zx::Ref<zx::Object> TutorialMian;
  zx::Ref<zx::Object> FpsPlayer;
  std::vector<zx::Ref<zx::Object>> Environments;
  std::vector<Env> EnvironmentsSPawningpoints;

  // Where the respawned player object sits inside the rig.
  static constexpr glm::vec3 kFpsPlayerOffset{0.f, 1.355f, 0.f};

  void awake() override;
  void on_enable() override;
  void start() override;

  void start_the_game();
  void WeaponSitched();
  // Started by the battle controller when the death replay ends.
  zx::Routine RespawPlayer();
  void OnCanvas();
  // Called by the soldier kit when a companion dies. Virtual so tests can record it.
  virtual void CompanionDiedTdm();

  void Show_Banner(int Pr_BannerType);
  void Hide_Banner();
  void show_ad_with_date_checker(int Pr_InitType);
  void show_ad_without_date_checker(int Pr_InitType);

  // What the fighting sees of the level, and hears from it.
  const std::vector<zx::Ref<zx::Object>>& spawning_points() const override {
    return SpawningPoints;
  }
  const std::vector<zx::Ref<zx::Object>>& sniper_points() const override {
    return SniperSpawningPoints;
  }
  const std::vector<zx::Ref<zx::Object>>& enemy_points_tdm() const override {
    return SpawningPointsEnemyTdm;
  }
  const std::vector<zx::Ref<zx::Object>>& sniper_points_tdm() const override {
    return SpawningPointsSniperEnemyTdm;
  }
  bool snipers_allowed() const override { return SnipersAllowed; }
  zx::Object* zoom_tutorial() const override { return ZoomTut.get(); }
  void companion_died() override { CompanionDiedTdm(); }

  // Index of the environment chosen when the starter was enabled; -1 before.
  int chosen_environment() const { return chosen_environment_; }

 private:
  void create_robot();
  void choose_environment();
  void place_player();
  void spawn_companion(const zx::Object& point);
  void play_side_death_sound() const;
  void refresh_death_counts() const;
  void lose_battle() const;
  void set_player_canvas(bool on) const;
  void set_timer_enabled(bool on) const;
  void send_to_main_camera(std::string_view message, const zx::Arg& arg = {}) const;
  InGameGUI* hud() const;
  int chosen_environment_ = -1;
};
