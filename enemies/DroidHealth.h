#pragma once

#include "enemies/DamageInfo.h"
#include "platform/scene/describe.h"

class CharacterDamage;

// A droid's health, linked to a soldier health component that reports its death.
class DroidHealth : public zx::Component, public IHealth {
  ZX_COMPONENT(DroidHealth)
 public:
  float maxHealth = 100.f;
  float health = 100.f;
  zx::Ref<CharacterDamage> _char;

  void OnDamage(const DamageInfo& info) override;
  float CurrentHealth() const override { return health; }
};
