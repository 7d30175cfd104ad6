#pragma once

#include <glm/gtc/quaternion.hpp>

#include "enemies/rustborn/AIBehaviour.h"

namespace Rustborn {

// A turret's return once it lost the player: switches off and brings its head back to rest.
class StaticReturnController : public AIBehaviour {
  ZX_COMPONENT_NAMED(StaticReturnController, "Rustborn.StaticReturnController")
 public:
  float rotationSpeed = 1.f;
  zx::Ref<zx::Object> head;
  glm::quat defaultRotation{1.f, 0.f, 0.f, 0.f};

  void awake() override;
  void on_enable() override;
  void update() override;
};

}  // namespace Rustborn
