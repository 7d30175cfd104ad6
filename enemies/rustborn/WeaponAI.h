#pragma once

#include <glm/gtc/quaternion.hpp>

#include "enemies/rustborn/IWeapon.h"
#include "platform/anim/animator.h"
#include "platform/scene/describe.h"

namespace Rustborn {

// Base of the droid weapons: cooldown, range cone, seeking and the "fire" trigger. A kind
// overrides FireRoutine with what one Fire() does; the weapon counts as firing until it ends.
class WeaponAI : public zx::Component, public IWeapon {
  ZX_COMPONENT_NAMED(WeaponAI, "Rustborn.WeaponAI")
 public:
  zx::Ref<zx::Object> weaponTransform;  // aims and fires; this object when unset
  float cooldown = 1.f;                 // seconds from one Fire() to the next
  bool seek = true;
  float seekSpeed = 180.f;         // degrees per second
  float seekMaxAngle = 45.f;       // degrees off the weapon's rest pose, either way
  zx::Ref<zx::Animator> animator;  // looked up above, then below this object when unset
  float rangeMin = 0.f;
  float rangeMax = 15.f;
  float fov = 60.f;  // degrees, the whole cone
  bool isFiring = false;
  float lastFireTime = -1e9f;  // game time of the last Fire() that fired

  float GetFov() const override { return fov; }
  float GetRangeMin() const override { return rangeMin; }
  float GetRangeMax() const override { return rangeMax; }
  bool CanFire() const override;
  bool IsInRange(const zx::Ref<zx::Object>& target) const override;
  void Fire() override;
  // Turns `weaponTransform` toward the target, never further than seekMaxAngle from where it
  // rested when first asked to seek. Without a weaponTransform nothing turns: the droid's own
  // body belongs to its motor.
  void Seek(const zx::Ref<zx::Object>& target) override;

  void on_disable() override;

  const zx::Transform& WeaponTransform() const;
  zx::Animator* GetAnimator();

 protected:
  template <class W>
  static void describe_weapon(zx::Describe<W>& d) {
    d.template field<zx::Ref<zx::Object>>("weaponTransform", &WeaponAI::weaponTransform)
        .template field<float>("cooldown", &WeaponAI::cooldown)
        .template field<bool>("seek", &WeaponAI::seek)
        .template field<float>("seekSpeed", &WeaponAI::seekSpeed)
        .template field<float>("seekMaxAngle", &WeaponAI::seekMaxAngle)
        .template field<zx::Ref<zx::Animator>>("animator", &WeaponAI::animator)
        .template field<float>("rangeMin", &WeaponAI::rangeMin)
        .template field<float>("rangeMax", &WeaponAI::rangeMax)
        .template field<float>("fov", &WeaponAI::fov)
        .template op<void>("Fire", &WeaponAI::Fire)
        .template op<void, zx::Ref<zx::Object>>("Seek", &WeaponAI::SeekOp);
  }
  // What one Fire() does once the checks passed; the base weapon only plays the trigger.
  virtual zx::Routine FireRoutine();

 private:
  zx::Routine Firing();
  void SeekOp(zx::Ref<zx::Object> target) { Seek(target); }

  zx::Ref<zx::Object> restOf_;  // the transform whose rest pose restRotation_ holds
  glm::quat restRotation_{1.f, 0.f, 0.f, 0.f};
};

}  // namespace Rustborn
