#pragma once

#include "platform/core/object.h"
#include "platform/core/ref.h"

namespace Rustborn {

// A droid's weapon as its controllers see it.
class IWeapon {
 public:
  virtual ~IWeapon() = default;
  virtual float GetFov() const = 0;
  virtual float GetRangeMin() const = 0;
  virtual float GetRangeMax() const = 0;
  // The cooldown has passed and no burst is running.
  virtual bool CanFire() const = 0;
  // The target's collider passes the cone test from the weapon.
  virtual bool IsInRange(const zx::Ref<zx::Object>& target) const = 0;
  // Fires when it can; does nothing otherwise, so controllers may call it every frame.
  virtual void Fire() = 0;
  // Turns the weapon a frame's worth toward the target.
  virtual void Seek(const zx::Ref<zx::Object>& target) = 0;
};

}  // namespace Rustborn
