#pragma once

#include <memory>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/core/assets.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/material.h"
#include "platform/scene/describe.h"
#include "platform/ui/binding.h"

namespace zx {
class MeshRenderer;
}

class AI;
class EnemyDeathSystem;
class EnemyWaveSystem;
class RemoveBody;

// A soldier's health and death.
class CharacterDamage : public zx::Component {
  ZX_COMPONENT(CharacterDamage)
 public:
  // Frames of spawn protection; the blink routine counts up to this and one more.
  static constexpr int kBlinkFrames = 300;
  // Backstabs hurt this much more than the usual doubled hit.
  static constexpr float kHitFactor = 2.f;
  static constexpr float kBackstabFactor = 64.f;

  bool CanGetDamage = true;
  zx::Ref<EnemyDeathSystem> ondeath;
  std::vector<zx::Binding> onDie;
  zx::Ref<AI> AIComponent;
  zx::Ref<RemoveBody> RemoveBodyComponent;
  float hitPoints = 100.f;
  float initialHitPoints = 100.f;
  std::vector<zx::Ref<zx::Rigidbody>> bodies;
  bool ragdollActive = false;
  zx::ClipRef dieSound;
  bool removeBody = true;
  float bodyStayTime = 15.f;
  zx::Ref<EnemyWaveSystem> WaveSystemScript;
  bool IsCompanion = false;
  zx::Ref<zx::Rigidbody> MyHead;
  zx::Ref<zx::MeshRenderer> MyMesh;
  std::shared_ptr<zx::Material> MyOriginalMat;
  std::shared_ptr<zx::Material> MyBlinkingMat;
  bool CanBlink = false;
  int Counter = 0;

  // The body left behind by a soldier that cannot fall as a ragdoll.
  zx::TemplateRef deadReplacement;
  // Switched off with the soldier's death; empty when the soldier has no outline.
  zx::Ref<zx::Object> outlineObj;
  // Set by the first death of any kind; later hits and deaths do nothing more.
  bool dead = false;
  // Set once the death has been reported to the wave system.
  bool deathCounted = false;

  void awake() override;
  void update() override;

  void ApplyDamage(float damage, glm::vec3 attackDir, glm::vec3 attackerPos,
                   zx::Ref<zx::Object> attacker, bool isPlayer, bool isExplosion,
                   zx::Ref<zx::Rigidbody> hitBody = {}, float bodyForce = 0.f);
  void CallDeath();
  void DieWithAirStrike();
  void RagDollDie(zx::Ref<zx::Rigidbody> hitBody, float bodyForce);
  void Die();
  void StartBlinkingMe();
  void removeOutline();

 private:
  bool ignores_hit(bool isPlayer, const zx::Ref<zx::Object>& attacker) const;
  void turn_on_attacker(const zx::Ref<zx::Object>& attacker, bool isPlayer, bool isExplosion);
  bool is_backstab(bool isPlayer, bool isExplosion) const;
  void die_by_damage(zx::Ref<zx::Rigidbody> hitBody, float bodyForce);
  void leave_registries();
  void stop_voice();
  void show_material(const std::shared_ptr<zx::Material>& material);
  zx::Routine ApplyForce(zx::Ref<zx::Rigidbody> body, float force, glm::vec3 direction);

  glm::vec3 lastAttackDir{0.f};
  bool replaced_ = false;
};
