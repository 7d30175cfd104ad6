#pragma once

#include <vector>

#include "platform/core/math.h"
#include "platform/scene/describe.h"

// An area blast: each time it is switched on it hurts what has a droid health within
// effectRadius and pushes rigid bodies, both falling off with the square of the distance.
class Explosion : public zx::Component {
  ZX_COMPONENT(Explosion)
 public:
  float effectRadius = 5.f;
  float effectDamage = 5.f;
  float effectForce = 5.f;
  zx::LayerMask effectLayers = zx::LayerMask::everything();

  void on_enable() override;

  // The share of the full effect at `offset` from the centre: 1 there, 0 at the radius.
  float Falloff(const glm::vec3& offset) const;
};
