#pragma once

#include <glm/vec3.hpp>

#include "platform/core/assets.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/describe.h"

class AI;
class CharacterDamage;

// A soldier's hit-box body part: passes hits on to the soldier's health, counts head shots.
class LocationDamage : public zx::Component {
  ZX_COMPONENT(LocationDamage)
 public:
  // Time scale of a slow-motion kill.
  static constexpr float kSloMoScale = 0.3f;

  zx::Ref<AI> AIComponent;
  float damageMultiplier = 1.f;
  float damageForce = 2.f;
  zx::ClipRef headShot;
  bool headShotState = false;
  float sloMoKillChance = 0.f;
  float sloMoTime = 1.f;  // real seconds
  zx::Ref<zx::Rigidbody> thisRigidBody;

  void awake() override;
  void on_disable() override;

  void ApplyDamage(float damage, glm::vec3 attackDir, glm::vec3 attackerPos,
                   zx::Ref<zx::Object> attacker, bool isPlayer, bool isExplosion);

 private:
  CharacterDamage* owner_health() const;
  void count_head_shot();
  zx::Routine SloMoKill();
  void end_slo_mo();

  bool sloMoActive_ = false;
};
