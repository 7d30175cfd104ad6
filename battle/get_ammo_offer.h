#pragma once

#include "platform/scene/describe.h"

class PlayerWeapons;
class WeaponBehavior;

// Offers the get-ammo video on the battle HUD when the weapon in hand has nothing left to
// fire, clip and reserve both empty; once per emptying of a weapon, and withdrawn when the
// weapon in hand can fire again.
class get_ammo_offer : public zx::Component {
  ZX_COMPONENT(get_ammo_offer)
 public:
  zx::Ref<zx::Object> offer_panel;
  zx::Ref<PlayerWeapons> PlayerWeaponComponent;

  void update() override;

 private:
  WeaponBehavior* in_hand();
  zx::Ref<WeaponBehavior> offered_for_;  // the empty weapon the offer was made for
};
