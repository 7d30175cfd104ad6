#pragma once

#include <glm/vec3.hpp>

#include "enemies/rustborn/AISight.h"
#include "enemies/rustborn/IMovementMotor.h"
#include "enemies/rustborn/IWeapon.h"
#include "platform/anim/animator.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/scene/describe.h"

namespace Rustborn {

class AIActivator;
class AIBehaviour;

// A droid's state: which of its two behaviours runs (attack while the player is spotted,
// return once he is lost), and whether its animator has it switched on. Sits on a child of
// the droid's root, which carries the motor, the weapon and the navigation agent.
class AI : public zx::Component {
  ZX_COMPONENT_NAMED(AI, "Rustborn.AI")
 public:
  zx::Ref<AIBehaviour> behaviourOnSpotted;
  zx::Ref<AIBehaviour> behaviourOnLostTrack;
  zx::Ref<AIActivator> activator;

  zx::Ref<zx::Object> _character;
  glm::vec3 _spawnPos{0.f};
  zx::Ref<zx::Animator> _animator;
  zx::Ref<AISight> _sight;
  zx::Ref<IMovementMotor> _motor;
  zx::Ref<IWeapon> _weapon;
  zx::Ref<zx::NavMeshAgent> _agent;

  zx::Object* character() const { return _character.get(); }
  glm::vec3 spawnPos() const { return _spawnPos; }
  zx::Animator* animator() const { return _animator.get(); }
  AISight* sight() const { return _sight.get(); }
  IMovementMotor* motor() const { return _motor.get(); }
  IWeapon* weapon() const { return _weapon.get(); }
  zx::NavMeshAgent* agent() const { return _agent.get(); }

  bool IsActive() const;
  void Activate(bool active);
  bool IsReady() const;
  bool IsOffline() const;
  bool IsAttacking() const;
  bool IsReturning() const;
  bool CanSeePlayer() const;
  bool SupportsNavMesh() const { return _agent.get() != nullptr; }

  void OnSpotted();
  void OnLostTrack();

  void awake() override;
  void start() override;
  void on_disable() override;
  void on_trigger_enter(zx::Collider& other) override;
  void on_trigger_stay(zx::Collider& other) override;

 private:
  bool IsPlayer(const zx::Collider& other) const;
};

}  // namespace Rustborn
