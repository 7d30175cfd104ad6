#pragma once

#include <vector>

#include "platform/scene/describe.h"
#include "player/WeaponInventoryProperties.h"

class WeaponBehavior;
class FPSPlayer;
class InputControl;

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

  std::vector<WeaponInventoryProperties> WeaponInventory;
  int currentWeapon = -1;         // index in weaponOrder of the weapon in hand
  float lowerTime = 0.2f;         // seconds to put the old weapon away before the new comes up
  float offhandThrowTime = 0.6f;  // seconds the hands are busy with an offhand grenade

  void start() override;
  void update() override;
  void on_disable() override;

  // Applies the upgrades from the Profile and takes the weapon of "MyWeapon" in hand; runs at
  // start and again at every respawn.
  void StartSetup();
  void WeaponButtonPressed(int pr);
  void NextWeaponClicked();
  void PreviousWeaponClicked();
  // Puts the weapon weaponOrder[index] in hand (lowering the one held).
  void SelectWeapon(int index);
  // Throws a grenade without giving up the weapon in hand; false when there is none to throw.
  bool ThrowGrenade();

  WeaponBehavior* weapon_at(int index) const;
  FPSPlayer* player() const;

 private:
  void ApplyUpgrades();
  int ChoiceToIndex(int& choice);
  void Cycle(int step);
  void StoreChoiceFor(int index);
  void TakeInHand(int index, bool at_once);
  void Raise(int index);
  void Warn(const std::string& text);
  void AdjustWalkerSpeed();
  void PublishCurrent();
  zx::Routine SwitchRoutine(int from, int to);
  zx::Routine OffhandRoutine(int grenade);
  InputControl* input();

  zx::Ref<InputControl> input_;
  zx::RoutineId switch_routine_;
  zx::RoutineId offhand_routine_;
  bool grenade_held_ = false;
};
