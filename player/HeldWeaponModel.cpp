/*
 * Follows the weapon the player core has in hand and switches on the child models that bear the
 * same object name, hiding the others.
 */
#include "player/HeldWeaponModel.h"

#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "player/FPSPlayer.h"
#include "player/PlayerWeapons.h"
#include "player/WeaponBehavior.h"

void HeldWeaponModel::describe(zx::Describe<HeldWeaponModel>&) {}

void HeldWeaponModel::start() {
  if (FPSPlayer* p = object().get_component_in_parent<FPSPlayer>()) player_ = zx::ref_to(*p);
}

void HeldWeaponModel::update() {
  PlayerWeapons* weapons = player_ ? player_->PlayerWeaponsComponent.get() : nullptr;
  WeaponBehavior* in_hand = weapons ? weapons->CurrentWeaponBehaviorComponent.get() : nullptr;
  // Only a change of weapon touches the models.
  if (!first_ && in_hand == shown_.get()) return;
  // While first_ is set, show runs even with nothing in hand, a case that would otherwise look
  // unchanged and leave the models as they were.
  first_ = false;
  show(in_hand);
}

void HeldWeaponModel::show(WeaponBehavior* in_hand) {
  shown_ = in_hand ? zx::ref_to(*in_hand) : zx::Ref<WeaponBehavior>{};
  const std::string name = in_hand ? in_hand->object().name() : std::string();
  for (zx::Transform* child : transform().children())
    child->object().set_active(!name.empty() && child->object().name() == name);
}
