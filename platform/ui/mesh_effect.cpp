#include "platform/ui/mesh_effect.h"

namespace zx {

std::vector<UiVertex> quad_triangle_stream(const Rect& r, const Color& c) {
  const UiVertex tl{{r.min.x, r.max.y}, c, {0.f, 1.f}}, tr{{r.max.x, r.max.y}, c, {1.f, 1.f}};
  const UiVertex br{{r.max.x, r.min.y}, c, {1.f, 0.f}}, bl{{r.min.x, r.min.y}, c, {0.f, 0.f}};
  return {tl, tr, br, br, bl, tl};
}

}  // namespace zx
