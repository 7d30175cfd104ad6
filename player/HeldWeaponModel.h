#pragma once

#include "platform/scene/describe.h"

class FPSPlayer;
class WeaponBehavior;

// The robot's gun-arm weapon: of its object's children (one model per weapon, named as the
// player's weapon objects), only the one of the weapon in hand shows. Nothing in hand, or a
// weapon without a model, shows none.
class HeldWeaponModel : public zx::Component {
  ZX_COMPONENT(HeldWeaponModel)
 public:
  void start() override;
  void update() override;

 private:
  void show(WeaponBehavior* in_hand);

  zx::Ref<FPSPlayer> player_;
  zx::Ref<WeaponBehavior> shown_;
  bool first_ = true;
};
