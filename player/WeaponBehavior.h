#pragma once

#include "platform/core/math.h"
#include "platform/scene/describe.h"

class EnemyWaveSystem;
class PlayerWeapons;
class InputControl;

// One weapon of the player: a hitscan gun, a melee weapon (meleeSwingDelay above 0), a thrown
// grenade (IsGernade) or a rocket launcher (RocketRpg).
class WeaponBehavior : public zx::Component {
  ZX_COMPONENT(WeaponBehavior)
 public:
  int GiveThisAmmoOnWatchAd = 10;
  bool IsAutoZoomAllowed = false;
  bool IsGernade = false;
  zx::Ref<EnemyWaveSystem> WaveSystem;
  float MyWeight = 1.f;  // percent by which the weapon slows the player

  bool haveWeapon = false;
  int ammo = 0;  // reserve outside the clip
  int bulletsLeft = 0;
  int bulletsPerClip = 0;
  int bulletsToReload = 0;  // rounds loaded by one reload; 0 fills the clip
  int damage = 0;
  float meleeSwingDelay = 0.f;  // above 0: a melee weapon
  bool meleeActive = false;
  bool silentShots = false;    // a silenced weapon is not heard by soldiers
  float lastFireTime = -16.f;  // game time of the last shot, for soldiers' hearing

  bool fpZoomForTp = false;
  float readyTimeAmt = 0.3f;  // seconds from being raised to the first shot
  float releaseTimer = 0.f;   // game time the last grenade left the hand

  bool RocketRpg = false;
  zx::Ref<zx::Object> RocketSpawnPos;
  zx::TemplateRef Rocket;

  float fireRate = 0.1f;    // seconds between shots (a melee weapon: between swings)
  bool semiAuto = false;    // one shot per press of the trigger
  int projectileCount = 1;  // pellets per shot
  float range = 300.f;
  float force = 2.f;  // impulse on a hit rigid body
  float reloadTime = 1.5f;

  float shotSpread = 1.f;  // degrees off the aim, hip fire
  float zoomSpread = 0.1f;
  float spreadPerShot = 0.3f;
  float maxSpread = 5.f;
  float spreadRecovery = 6.f;  // degrees per second

  // Recoil climbs the aim by recoilAmount degrees a shot (and sideways by up to recoilSide)
  // and settles back at recoilRecovery degrees per second.
  float recoilAmount = 1.f;
  float recoilSide = 0.3f;
  float recoilRecovery = 10.f;

  float zoomFOV = 0.f;  // camera field of view through the sights (read by the sights); 0: none

  float meleeRange = 1.8f;
  float meleeRadius = 0.4f;

  zx::TemplateRef projectile;  // the thrown grenade
  float throwForce = 14.f;
  float throwUpward = 4.f;

  // Everything but the player (11) and its lean collider (20).
  zx::LayerMask shotLayers{~((1u << 11) | (1u << 20))};

  zx::ClipRef fireSnd;
  zx::ClipRef reloadSnd;
  zx::ClipRef emptySnd;
  zx::TemplateRef muzzleFlash;
  zx::Ref<zx::Object> muzzlePoint;  // where shots and flashes leave; the weapon itself if unset
  float muzzleFlashTime = 0.05f;

  // State.
  bool reloading = false;
  bool zoomed = false;
  bool lowered = false;  // put away by the weapon manager: no shots
  int shotsFired = 0;
  int hits = 0;  // shots and swings that struck an enemy, for the bot's report
  float currentSpread = 0.f;
  // The weapon's own recoil, used when there is no look component to kick.
  float recoilX = 0.f;  // degrees of climb
  float recoilY = 0.f;  // degrees sideways

  void on_enable() override;
  void on_disable() override;
  void update() override;

  // Fires one shot (or one swing, throw or rocket) as if the trigger were pressed; the fire
  // rate, the clip and the raise still hold.
  void Fire();
  void Reload();
  // Throws one grenade at once for the weapon manager's offhand throw.
  bool ThrowOffhand();

  bool IsMelee() const { return meleeSwingDelay > 0.f; }
  bool UsesClip() const { return !IsMelee(); }
  bool CanFire() const;
  bool InHand() const;
  // Where shots come from and go: the view that carries the weapons, bent by the recoil.
  glm::vec3 AimOrigin() const;
  glm::vec3 AimDirection() const;

 private:
  bool TryShoot(bool ignore_ready);
  void Shoot();
  void FireHitscan();
  void LaunchRocket();
  void ThrowGrenade();
  zx::Routine MeleeSwing();
  void ShotFeedback();
  void FinishReload();
  const zx::Transform& View() const;
  float ViewBehindPlayer(glm::vec3 aim) const;
  zx::Object& Muzzle() const;
  zx::Ref<zx::Object> Attacker() const;
  PlayerWeapons* manager() const;
  InputControl* input();

  zx::Ref<InputControl> input_;
  double readyAt_ = 0.0;
  double nextFireAt_ = 0.0;
  double reloadEndsAt_ = 0.0;
  bool triggerWasDown_ = false;
};
