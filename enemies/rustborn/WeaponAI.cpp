/*
 * Runs the fire cycle the droid weapons share: Fire() marks the weapon as firing and starts a
 * routine that awaits the overridable FireRoutine, then clears the mark. The next shot needs both
 * that routine to have ended and the cooldown, counted from the start of the last shot, to have
 * passed. Seek() only turns the weapon and can be called at any point of the cycle.
 */
#include "enemies/rustborn/WeaponAI.h"

#include <glm/geometric.hpp>

#include "enemies/rustborn/Sight.h"
#include "platform/core/math.h"
#include "platform/core/world.h"

namespace Rustborn {

void WeaponAI::describe(zx::Describe<WeaponAI>& d) {
  describe_weapon(d);
}

const zx::Transform& WeaponAI::WeaponTransform() const {
  return weaponTransform ? weaponTransform->transform() : transform();
}

zx::Animator* WeaponAI::GetAnimator() {
  if (!animator) {
    zx::Animator* a = object().get_component_in_parent<zx::Animator>(true);
    if (!a) a = object().get_component_in_children<zx::Animator>(true);
    if (a) animator = zx::ref_to(*a);
  }
  return animator.get();
}

bool WeaponAI::CanFire() const {
  return !isFiring && world().time().time() - lastFireTime >= cooldown;
}

bool WeaponAI::IsInRange(const zx::Ref<zx::Object>& target) const {
  return target && IsVisible(WeaponTransform(), TargetBounds(*target), fov, rangeMin, rangeMax);
}

void WeaponAI::Fire() {
  if (!CanFire() || !active_and_enabled()) return;
  // Marked before the routine starts: set afterwards, the mark would stay on for good if the
  // routine had already ended.
  isFiring = true;
  lastFireTime = static_cast<float>(world().time().time());
  if (zx::Animator* a = GetAnimator()) a->set_trigger("fire");
  start_routine(Firing());
}

zx::Routine WeaponAI::Firing() {
  co_await FireRoutine();
  isFiring = false;
}

zx::Routine WeaponAI::FireRoutine() {
  co_return;
}

// A burst cut short by switching the droid off ends its routine without reaching its end;
// without this the weapon would never fire again once the droid came back.
void WeaponAI::on_disable() {
  isFiring = false;
}

void WeaponAI::Seek(const zx::Ref<zx::Object>& target) {
  if (!seek || !target || !weaponTransform) return;
  zx::Transform& weapon = weaponTransform->transform();
  // The rest pose is taken once for each weaponTransform. Taken on every call, it would follow the
  // weapon, and the seekMaxAngle limit would creep along with it.
  if (restOf_ != weaponTransform) {
    restOf_ = weaponTransform;
    restRotation_ = weapon.local_rotation();
  }
  const glm::vec3 toTarget = TargetBounds(*target).center() - weapon.position();
  if (glm::dot(toTarget, toTarget) < 1e-12f) return;

  // The stored pose is local; bringing it into world space through the parent makes the allowed
  // cone turn with the droid.
  const glm::quat rest =
      weapon.parent() ? weapon.parent()->rotation() * restRotation_ : restRotation_;
  glm::quat wanted = zx::look_rotation(toTarget, zx::kUp, weapon.rotation());
  // A target 70 degrees off rest with a limit of 45 is aimed at as if it stood at 45. The weapon
  // then nears that by at most 3.6 degrees in a 0.02 s frame at speed 180.
  if (zx::angle_between(rest, wanted) > seekMaxAngle)
    wanted = zx::rotate_towards(rest, wanted, seekMaxAngle);
  weapon.set_rotation(
      zx::rotate_towards(weapon.rotation(), wanted, seekSpeed * world().time().delta_time()));
}

}  // namespace Rustborn
