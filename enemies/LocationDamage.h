#pragma once

#include <glm/vec3.hpp>

#include "platform/scene/describe.h"

class AI;

// A soldier's hit-box body part: passes hits on to the soldier's health, counts head shots.
class LocationDamage : public zx::Component {
  ZX_COMPONENT(LocationDamage)
 public:
  zx::Ref<AI> AIComponent;
  float damageMultiplier = 1.f;

  void ApplyDamage(float damage, glm::vec3 attackDir, glm::vec3 attackerPos,
                   zx::Ref<zx::Object> attacker, bool isPlayer, bool isExplosion);
};
