#include "player/PlayerWeapons.h"

#include "player/WeaponBehavior.h"

void PlayerWeapons::describe(zx::Describe<PlayerWeapons>& d) {
  d.field("CurrentWeaponBehaviorComponent", &PlayerWeapons::CurrentWeaponBehaviorComponent)
      .field("weaponOrder", &PlayerWeapons::weaponOrder)
      .field("CalledFromWeaponNumber", &PlayerWeapons::CalledFromWeaponNumber)
      .field("WeaponOrderNumber", &PlayerWeapons::WeaponOrderNumber)
      .field("currentWeaponEquiped", &PlayerWeapons::currentWeaponEquiped)
      .op("WeaponButtonPressed", &PlayerWeapons::WeaponButtonPressed)
      .op("NextWeaponClicked", &PlayerWeapons::NextWeaponClicked)
      .op("PreviousWeaponClicked", &PlayerWeapons::PreviousWeaponClicked);
}

void PlayerWeapons::WeaponButtonPressed(int) {}
void PlayerWeapons::NextWeaponClicked() {}
void PlayerWeapons::PreviousWeaponClicked() {}
