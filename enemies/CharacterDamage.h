#pragma once

#include <glm/vec3.hpp>

#include "platform/physics/rigidbody.h"
#include "platform/scene/describe.h"

class AI;
class EnemyWaveSystem;

// A soldier's health and death.
class CharacterDamage : public zx::Component {
  ZX_COMPONENT(CharacterDamage)
 public:
  bool CanGetDamage = true;
  float hitPoints = 100.f;
  float initialHitPoints = 100.f;
  bool ragdollActive = false;
  bool IsCompanion = false;
  zx::Ref<AI> AIComponent;
  zx::Ref<EnemyWaveSystem> WaveSystemScript;
  zx::Ref<zx::Rigidbody> MyHead;

  void ApplyDamage(float damage, glm::vec3 attackDir, glm::vec3 attackerPos,
                   zx::Ref<zx::Object> attacker, bool isPlayer, bool isExplosion,
                   zx::Ref<zx::Rigidbody> hitBody = {}, float bodyForce = 0.f);
  void CallDeath();
  void DieWithAirStrike();
};
