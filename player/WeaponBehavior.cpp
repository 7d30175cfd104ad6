#include "player/WeaponBehavior.h"

#include "enemies/EnemyWaveSystem.h"

void WeaponBehavior::describe(zx::Describe<WeaponBehavior>& d) {
  d.field("GiveThisAmmoOnWatchAd", &WeaponBehavior::GiveThisAmmoOnWatchAd)
      .field("IsAutoZoomAllowed", &WeaponBehavior::IsAutoZoomAllowed)
      .field("IsGernade", &WeaponBehavior::IsGernade)
      .field("WaveSystem", &WeaponBehavior::WaveSystem)
      .field("MyWeight", &WeaponBehavior::MyWeight)
      .field("haveWeapon", &WeaponBehavior::haveWeapon)
      .field("ammo", &WeaponBehavior::ammo)
      .field("bulletsLeft", &WeaponBehavior::bulletsLeft)
      .field("bulletsPerClip", &WeaponBehavior::bulletsPerClip)
      .field("bulletsToReload", &WeaponBehavior::bulletsToReload)
      .field("damage", &WeaponBehavior::damage)
      .field("meleeSwingDelay", &WeaponBehavior::meleeSwingDelay)
      .field("silentShots", &WeaponBehavior::silentShots)
      .op("Fire", &WeaponBehavior::Fire);
}

void WeaponBehavior::Fire() {}
