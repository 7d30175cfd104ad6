#pragma once

#include <memory>
#include <vector>

#include "platform/physics/rigidbody.h"
#include "platform/render/material.h"
#include "platform/scene/describe.h"

namespace Rustborn {

// The wreck that takes a destroyed droid's place: posed part by part like the droid, it
// tumbles, burns, fades and goes.
class DroidDestroyer : public zx::Component {
  ZX_COMPONENT_NAMED(DroidDestroyer, "Rustborn.DroidDestroyer")
 public:
  static constexpr float kFadeSpeed = 0.25f;

  zx::Ref<zx::Rigidbody> _rigidbody;
  zx::Ref<zx::Object> effect;
  std::vector<zx::Ref<zx::Object>> partsToDestroy;
  std::vector<zx::Ref<zx::Object>> burnEffects;
  bool deactivateOnly = false;
  float destructionDelay = 0.f;
  float destructionSpeed = 1.f;
  bool addTorque = false;
  float torqueScale = 1.f;
  zx::ForceMode mode = zx::ForceMode::Force;
  std::shared_ptr<zx::Material> burnMaterial;
  std::shared_ptr<zx::Material> material;

  // Burn level: 0 to 1 while it burns, back to 0 while it fades.
  float burnLevel = 0.f;

  void SetTarget(zx::Ref<zx::Object> target);
  void start() override;
  void on_trigger_exit(zx::Collider& other) override;

 private:
  zx::Rigidbody* Body();
  zx::Routine Burn();
};

}  // namespace Rustborn
