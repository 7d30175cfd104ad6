#pragma once

#include <vector>

#include "platform/scene/describe.h"

// One weapon's upgrade table: the value of each stat at each upgrade level (level 0 is what a
// new player gets, since absent upgrade keys read 0).
struct WeaponInventoryProperties {
  int WeaponNumber = 0;  // index into PlayerWeapons.weaponOrder
  std::vector<int> AmmoList;
  std::vector<int> DamageList;
  std::vector<int> ClipSize;

  static void describe_record(zx::Describe<WeaponInventoryProperties>& d) {
    d.field("WeaponNumber", &WeaponInventoryProperties::WeaponNumber)
        .field("AmmoList", &WeaponInventoryProperties::AmmoList)
        .field("DamageList", &WeaponInventoryProperties::DamageList)
        .field("ClipSize", &WeaponInventoryProperties::ClipSize);
  }
};
