#pragma once

#include <glm/vec3.hpp>

#include "platform/scene/describe.h"

class CharacterDamage;
class NPCAttack;
class NPCRegistry;

// A soldier's behaviour: perception, targeting and the timed routines.
class AI : public zx::Component {
  ZX_COMPONENT(AI)
 public:
  bool IsSniper = false;
  bool spawned = false;
  int factionNum = 1;
  bool huntPlayer = false;
  bool IsAllowToAttack = false;
  bool AmAttacking = false;
  float eyeHeight = 0.4f;
  zx::Ref<zx::Object> target;
  zx::Ref<AI> TargetAIComponent;
  float targetEyeHeight = 0.f;
  glm::vec3 lastVisibleTargetPosition{0.f};
  zx::Ref<NPCRegistry> NPCRegistryComponent;
  zx::Ref<CharacterDamage> CharacterDamageComponent;
  zx::Ref<NPCAttack> NPCAttackComponent;
};
