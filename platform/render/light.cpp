#include "platform/render/light.h"

namespace zx {

void Light::describe(Describe<Light>& d) {
  d.field("kind", &Light::kind)
      .field("color", &Light::color)
      .field("intensity", &Light::intensity)
      .field("range", &Light::range);
}

}  // namespace zx
