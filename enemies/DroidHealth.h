#pragma once

#include "enemies/rustborn/Health.h"
#include "platform/core/assets.h"

class CharacterDamage;
class EnemyTopScores;

namespace Rustborn {

class AI;

// A droid's health: a hit shows a floating score and wakes the droid; its death counts as a
// kill through the soldier health linked to it, and leaves a burning wreck.
class DroidHealth : public Health {
  ZX_COMPONENT_NAMED(DroidHealth, "DroidHealth")
 public:
  zx::TemplateRef debris;
  zx::Ref<EnemyTopScores> score;
  zx::Ref<AI> _ai;
  // Reports the droid's death to the wave system; taken out of the droid's hierarchy when
  // the droid is created, so that it outlives the droid.
  zx::Ref<CharacterDamage> _char;

  void awake() override;
  void OnDamage(const DamageInfo& damage) override;
  void OnComponentDamage(const DamageInfo& damage) override;
  void OnDeath() override;

  AI* ai();

 private:
  void Hit(const DamageInfo& damage, bool guarded);
};

}  // namespace Rustborn

using Rustborn::DroidHealth;
