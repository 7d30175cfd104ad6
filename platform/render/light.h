#pragma once

#include "platform/core/math.h"
#include "platform/scene/describe.h"

namespace zx {

enum class LightKind { Directional, Point };

// Light for a drawer: a directional light shines along its object's forward, a point light
// from its object's position out to `range`. A flash (`fade` above 0) dies away over that many
// seconds of game time from when it was switched on: muzzle flashes, explosions.
class Light final : public Component {
  ZX_COMPONENT(Light)
 public:
  LightKind kind = LightKind::Directional;  // in content: 0 directional, 1 point
  Color color = Color::white();
  float intensity = 1.f;
  float range = 10.f;  // point lights only
  float fade = 0.f;    // seconds; 0 shines steadily

  // The intensity now, after the fade.
  float current_intensity() const;

  void on_enable() override;

 private:
  double lit_at_ = 0.0;
};

}  // namespace zx
