/*
 * Passes a part's hits on to the droid's Health and answers health queries from it, keeping no
 * health of its own.
 */
#include "enemies/rustborn/ComponentHealth.h"

#include "enemies/rustborn/Health.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"

namespace Rustborn {

void ComponentHealth::describe(zx::Describe<ComponentHealth>& d) {
  d.field("damageMultiplier", &ComponentHealth::damageMultiplier);
}

// Starts at the parent and is looked up on each call, so it follows a part that is moved.
Health* ComponentHealth::Owner() const {
  zx::Transform* parent = transform().parent();
  return parent ? parent->object().get_component_in_parent<Health>(true) : nullptr;
}

// A part without an owner reports dead, with 0 health.
bool ComponentHealth::Dead() const {
  const Health* owner = Owner();
  return !owner || owner->Dead();
}

float ComponentHealth::CurrentHealth() const {
  const Health* owner = Owner();
  return owner ? owner->CurrentHealth() : 0.f;
}

void ComponentHealth::OnDamage(const DamageInfo& damage) {
  if (damage.amount <= 0.f) return;
  if (Health* owner = Owner()) {
    // Scales a copy, as the caller's damage is const: 20 at a multiplier of 1.5 arrives as 30.
    DamageInfo scaled = damage;
    scaled.amount *= damageMultiplier;
    owner->OnComponentDamage(scaled);
  }
}

}  // namespace Rustborn
