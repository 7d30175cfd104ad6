#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/math.h"
#include "platform/scene/describe.h"

namespace zx {
class MeshRenderer;
}

// A pooled bullet-hole decal: stays `markDuration` seconds, fading out over the last one,
// and sticks to the object it was left on.
class FadeOutDecals : public zx::Component {
  ZX_COMPONENT(FadeOutDecals)
 public:
  float startTime = 0.f;  // game time at which the decal is gone
  int markDuration = 10;  // seconds
  zx::Ref<zx::MeshRenderer> RendererComponent;
  zx::Color tempColor;
  zx::Ref<zx::Object> parentObj;
  zx::Ref<zx::Object> parentObjTransform;
  zx::Ref<zx::Object> myTransform;

  void awake() override;
  void on_enable() override;
  void update() override;

  void InitializeDecal();

 private:
  void set_alpha(float alpha);
  void follow_parent();

  zx::Ref<zx::Object> followed_;
  bool following_ = false;
  glm::vec3 localPos_{0.f};
  glm::quat localRot_{1.f, 0.f, 0.f, 0.f};
};
