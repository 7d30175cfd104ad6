/*
 * Splits a rectangle into two triangles along one diagonal, both clockwise with y up.
 */
#include "platform/ui/mesh_effect.h"

namespace zx {

std::vector<UiVertex> quad_triangle_stream(const Rect& r, const Color& c) {
  const UiVertex tl{{r.min.x, r.max.y}, c}, tr{{r.max.x, r.max.y}, c};
  const UiVertex br{{r.max.x, r.min.y}, c}, bl{{r.min.x, r.min.y}, c};
  return {tl, tr, br, br, bl, tl};
}

}  // namespace zx
