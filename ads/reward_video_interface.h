#pragma once

#include "platform/scene/describe.h"

namespace zx {
class Text;
}
class InGameGUI;
class PlayerWeapons;
class EnemyWaveSystem;

// A button (or the panel holding it) that pays a reward for a watched video: doubled battle
// coins, a coin gift, three more levels, a weapon, or ammunition in the middle of a battle.
// Its flags choose the reward; the ad manager calls VideoAdCompleted when the video it asked
// for has been watched to the end.
class reward_video_interface : public zx::Component {
  ZX_COMPONENT(reward_video_interface)
 public:
  int num = 0;
  bool is_double_coins = false;
  bool is_any_panel_to_enable = false;
  bool random_coins_or_not = false;
  int how_much_coins_to_give = 10;
  int random_range_start = 0;
  int random_range_end = 10;
  zx::Ref<zx::Object> panel_to_enable_for_reward;
  zx::Ref<zx::Text> coins_text;
  zx::Ref<InGameGUI> ingameGUI_script;
  zx::Ref<zx::Object> Ads_Obj;
  bool IsUnlockLevels = false;
  bool IsUnlockCarsOrWeapons = false;
  bool IsGetAmmoButton = false;
  zx::Ref<zx::Object> PanelToOffAfterAd_GetAmmo;
  zx::Ref<PlayerWeapons> PlayerWeaponComponent;
  zx::Ref<EnemyWaveSystem> WaveSystem;
  // What exists to unlock: levels 1..levels_count and weapons 1..weapons_count.
  int levels_count = 10;
  int weapons_count = 5;

  void on_enable() override;
  void start() override;

  void double_coins_pressed();
  void VideoAdCompleted();
  // The video asked for ended unwatched (skipped or failed): nothing is paid, and enemies
  // stopped for it fight again.
  void VideoAdNotCompleted();
  void panel_close_button();
  void OffPanelIfAdGetAmmoNotAvailable();
  void MakeEnemiesAllowAttack();

 private:
  enum class Mode { None, DoubleCoins, Gift, UnlockLevels, UnlockWeapon, GetAmmo };
  Mode press_mode() const;
  Mode pay_mode() const;
  void check_availability();
  bool reachable() const;
  EnemyWaveSystem* wave_system() const;
  void give_coins();
  void unlock_levels();
  void unlock_weapon();
  void refill_ammo();
  bool enemies_held_ = false;  // this button stopped them for its video
};
