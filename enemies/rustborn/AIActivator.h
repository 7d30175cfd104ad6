#pragma once

#include "platform/physics/sphere_collider.h"
#include "platform/scene/describe.h"

namespace Rustborn {

// Keeps a droid switched off until the player comes within its sphere. While the droid
// sleeps the activator holds it as a child; awake, the droid carries the activator, whose
// sphere then grows by a tenth so that a player on the edge does not flick it on and off.
class AIActivator : public zx::Component {
  ZX_COMPONENT_NAMED(AIActivator, "Rustborn.AIActivator")
 public:
  static constexpr float kAwakeRadiusFactor = 1.1f;

  zx::Ref<zx::Object> targetCharacter;  // the droid's root; the parent object when unset
  zx::Ref<zx::SphereCollider> sphereCollider;
  float activeRadius = 0.f;

  void on_enable() override;
  void on_trigger_enter(zx::Collider& other) override;
  void on_trigger_exit(zx::Collider& other) override;

  // The droid is switched off and held by the activator.
  bool Holds() const;
  void Activate();
  void Deactivate();

 private:
  bool PlayerInside() const;
  bool TargetDead() const;
  bool radiusSet_ = false;
};

}  // namespace Rustborn
