#pragma once

#include <vector>

#include "platform/scene/describe.h"

class WeaponBehavior;

// The weapon manager on the player's weapon object.
class PlayerWeapons : public zx::Component {
  ZX_COMPONENT(PlayerWeapons)
 public:
  zx::Ref<WeaponBehavior> CurrentWeaponBehaviorComponent;
  std::vector<zx::Ref<zx::Object>> weaponOrder;
  int CalledFromWeaponNumber = 0;
  std::vector<int> WeaponOrderNumber;
  int currentWeaponEquiped = 0;
  float switchTime = 0.f;
  bool offhandThrowActive = false;

  void WeaponButtonPressed(int pr);
  void NextWeaponClicked();
  void PreviousWeaponClicked();
};
