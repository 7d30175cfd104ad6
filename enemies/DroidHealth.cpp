#include "enemies/DroidHealth.h"

#include "enemies/CharacterDamage.h"

void DroidHealth::describe(zx::Describe<DroidHealth>& d) {
  d.field("maxHealth", &DroidHealth::maxHealth)
      .field("health", &DroidHealth::health)
      .field("_char", &DroidHealth::_char);
}

void DroidHealth::OnDamage(const DamageInfo& info) {
  health -= info.amount;
}
