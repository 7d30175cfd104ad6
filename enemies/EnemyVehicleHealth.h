#pragma once

#include <vector>

#include "platform/core/assets.h"
#include "platform/scene/describe.h"

class CharacterDamage;
class EnemyWaveSystem;

// An enemy vehicle's health: smokes when badly hit, and at 0 leaves a wreck, takes its riders
// out of the soldier registry and, in a campaign, may end the battle as its last enemy.
class EnemyVehicleHealth : public zx::Component {
  ZX_COMPONENT(EnemyVehicleHealth)
 public:
  static constexpr float kSmokeBelow = 200.f;

  zx::TemplateRef destroyedObj;
  bool EnemyPlayer_NotTurret = false;  // carries soldiers
  float hitPoints = 100.f;
  zx::Ref<zx::Object> smoke_part;
  std::vector<zx::Ref<CharacterDamage>> ChildAI;
  zx::Ref<EnemyWaveSystem> waveSystem;

  void start() override;
  void ApplyDamage(float damage);

 private:
  void Blast();
  bool blasted_ = false;
};
