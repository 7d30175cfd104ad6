#pragma once

#include "platform/core/math.h"
#include "platform/scene/describe.h"

namespace zx {

// The look of the air around a scene for a drawer: the sky's colours and the sun's disc in
// it, the ambient light from above and below, and the distance fog. The drawer uses the
// first enabled one on an active object, so each part of a level that is switched on can
// bring its own. Colours are as they show on screen.
class Atmosphere final : public Component {
  ZX_COMPONENT(Atmosphere)
 public:
  Color zenith{0.28f, 0.47f, 0.78f, 1.f};
  Color horizon{0.74f, 0.82f, 0.90f, 1.f};
  Color ground{0.42f, 0.44f, 0.47f, 1.f};  // the sky below the horizon
  Color sky_ambient{0.62f, 0.66f, 0.72f, 1.f};
  Color ground_ambient{0.42f, 0.40f, 0.38f, 1.f};
  Color fog_color{0.74f, 0.82f, 0.90f, 1.f};
  float fog_start = 30.f;  // metres from the eye where the fog begins
  float fog_end = 250.f;   // where it hides everything
  float sun_size = 2.5f;   // the disc's angular radius in degrees; 0 hides it
  float exposure = 1.f;
};

}  // namespace zx
