/*
 * Registers the sky, ambient light, fog, sun and exposure values by plain member pointer, so no
 * setter of this class checks a value or reports a change.
 */
#include "platform/render/atmosphere.h"

namespace zx {

void Atmosphere::describe(Describe<Atmosphere>& d) {
  d.field("zenith", &Atmosphere::zenith)
      .field("horizon", &Atmosphere::horizon)
      .field("ground", &Atmosphere::ground)
      .field("sky_ambient", &Atmosphere::sky_ambient)
      .field("ground_ambient", &Atmosphere::ground_ambient)
      .field("fog_color", &Atmosphere::fog_color)
      .field("fog_start", &Atmosphere::fog_start)
      .field("fog_end", &Atmosphere::fog_end)
      .field("sun_size", &Atmosphere::sun_size)
      .field("exposure", &Atmosphere::exposure);
}

}  // namespace zx
