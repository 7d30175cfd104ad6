#pragma once

#include "platform/core/math.h"
#include "platform/scene/describe.h"

namespace zx {

enum class LightKind { Directional, Point };

// Light for a drawer: a directional light shines along its object's forward, a point light
// from its object's position out to `range`.
class Light : public Component {
  ZX_COMPONENT(Light)
 public:
  LightKind kind = LightKind::Directional;  // in content: 0 directional, 1 point
  Color color = Color::white();
  float intensity = 1.f;
  float range = 10.f;  // point lights only
};

}  // namespace zx
