#include "enemies/CharacterDamage.h"

#include "enemies/AI.h"
#include "enemies/EnemyWaveSystem.h"

void CharacterDamage::describe(zx::Describe<CharacterDamage>& d) {
  d.field("CanGetDamage", &CharacterDamage::CanGetDamage)
      .field("hitPoints", &CharacterDamage::hitPoints)
      .field("initialHitPoints", &CharacterDamage::initialHitPoints)
      .field("ragdollActive", &CharacterDamage::ragdollActive)
      .field("IsCompanion", &CharacterDamage::IsCompanion)
      .field("AIComponent", &CharacterDamage::AIComponent)
      .field("WaveSystemScript", &CharacterDamage::WaveSystemScript)
      .field("MyHead", &CharacterDamage::MyHead)
      .op("CallDeath", &CharacterDamage::CallDeath)
      .op("DieWithAirStrike", &CharacterDamage::DieWithAirStrike);
}

void CharacterDamage::ApplyDamage(float, glm::vec3, glm::vec3, zx::Ref<zx::Object>, bool, bool,
                                  zx::Ref<zx::Rigidbody>, float) {}
void CharacterDamage::CallDeath() {}
void CharacterDamage::DieWithAirStrike() {}
