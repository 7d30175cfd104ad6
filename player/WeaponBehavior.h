#pragma once

#include "platform/scene/describe.h"

class EnemyWaveSystem;

// One weapon of the player.
class WeaponBehavior : public zx::Component {
  ZX_COMPONENT(WeaponBehavior)
 public:
  int GiveThisAmmoOnWatchAd = 10;
  bool IsAutoZoomAllowed = false;
  bool IsGernade = false;
  zx::Ref<EnemyWaveSystem> WaveSystem;
  float MyWeight = 1.f;  // percent by which the weapon slows the player

  bool haveWeapon = false;
  int ammo = 0;
  int bulletsLeft = 0;
  int bulletsPerClip = 0;
  int bulletsToReload = 0;
  int damage = 0;
  float meleeSwingDelay = 0.f;  // above 0: a melee weapon
  bool meleeActive = false;
  bool silentShots = false;    // a silenced weapon is not heard by soldiers
  float lastFireTime = -16.f;  // game time of the last shot, for soldiers' hearing

  void Fire();
};
