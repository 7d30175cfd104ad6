#pragma once

#include "platform/core/assets.h"
#include "platform/core/math.h"
#include "platform/scene/describe.h"
#include "state/battle_outcomes.h"

namespace zx {
class Image;
}

class FPSRigidBodyWalker;
class InputControl;
class PlayerWeapons;
class WeaponBehavior;
class NPCRegistry;
class CameraControl;
class LodoutHandler;
class PainFade;
class LevelLayout;

// The player core: health, lives, damage and death, and the use action that gives orders to
// friendly soldiers.
class FPSPlayer : public zx::Component {
  ZX_COMPONENT(FPSPlayer)
 public:
  static zx::Ref<FPSPlayer> instance;

  float hitPoints = 100.f;
  float maximumHitPoints = 100.f;
  // Battle totals for the autoplay report: hit points lost, and times the robot was destroyed
  // (a survival respawn included, which restores the health at once).
  float damageTaken = 0.f;
  int timesDestroyed = 0;
  int MyLifes = 1;
  bool zoomed = false;
  bool removePrefabRoot = true;

  zx::Ref<zx::Object> weaponObj;
  zx::Ref<zx::Object> crosshairUiObj;
  zx::Ref<zx::Object> MyDeathReplyCam;
  zx::Ref<zx::Object> StartingPointforDeathCam;
  zx::Ref<zx::Object> DieCam;
  zx::TemplateRef DeathParticlePrefab;

  zx::Ref<CameraControl> CameraControlComponent;
  zx::Ref<FPSRigidBodyWalker> FPSWalkerComponent;
  zx::Ref<PlayerWeapons> PlayerWeaponsComponent;
  zx::Ref<WeaponBehavior> WeaponBehaviorComponent;
  zx::Ref<NPCRegistry> NPCRegistryComponent;
  // Where the battle controller and the HUD sit; their answerers hear of the player's death.
  zx::Ref<zx::Object> GameManagerScript;
  zx::Ref<zx::Object> InGameGuiScript;
  zx::Ref<LodoutHandler> LoadOutHandlerScript;

  zx::Ref<zx::Image> HealthBar;
  zx::Ref<zx::Object> painFadeObj;
  zx::Ref<PainFade> painFadeComponent;
  zx::Color PainColor{0.8f, 0.f, 0.f, 0.5f};
  zx::Ref<zx::Object> levelLoadFadeObj;
  zx::Ref<PainFade> levelLoadFadeRef;

  zx::ClipRef painSound;
  zx::ClipRef dieSound;

  // How far from the player the use action reaches, along the view, and what it can touch
  // (the player's own body and lean collider are passed through).
  float useDistance = 3.f;
  zx::LayerMask useLayers{~((1u << 11) | (1u << 20))};

  void awake() override;
  void start() override;
  void update() override;

  void ApplyDamage(float damage, zx::Ref<zx::Object> attacker = {}, bool isMeleeAttack = false);
  void HealPlayer(float healAmt, bool isHungryThirsty = false);
  void PainFadeCall();
  void CallStart();
  void Die();
  // Orders the friendly soldier under the crosshair, within reach, to follow or stay; false
  // when there is none.
  bool UseAction();

  // Dead since the last Die, until CallStart.
  bool dead() const { return dead_; }
  // Survival deaths are never lost: they put the robot back on a spawning point.
  static bool survival_battle(const zx::World& world);
  static bool team_deathmatch(const zx::World& world);

 private:
  void find_links();
  void start_setup();
  void show_health() const;
  void play_sound(const zx::ClipRef& clip) const;
  void respawn_in_survival();
  const LevelLayout* starter() const;
  zx::Object* free_spawning_point() const;
  InputControl* input();

  zx::Ref<InputControl> input_;

  bool dead_ = false;
  BattlePeers peers_;
  mutable zx::Ref<LevelLayout> starter_;  // found in the scene when the HUD has none
};
