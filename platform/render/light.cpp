/*
 * Fades a light by its age on the game clock, worked out on each query from the time stamped when
 * it was enabled.
 */
#include "platform/render/light.h"

#include <algorithm>

#include "platform/core/world.h"

namespace zx {

void Light::describe(Describe<Light>& d) {
  d.field("kind", &Light::kind)
      .field("color", &Light::color)
      .field("intensity", &Light::intensity)
      .field("range", &Light::range)
      .field("fade", &Light::fade);
}

void Light::on_enable() {
  lit_at_ = world().time().time();
}

float Light::current_intensity() const {
  if (fade <= 0.f) return intensity;
  const float age = static_cast<float>(world().time().time() - lit_at_);
  // Intensity 2, fade 4 and age 1 give 1.5.
  return intensity * std::clamp(1.f - age / fade, 0.f, 1.f);
}

}  // namespace zx
