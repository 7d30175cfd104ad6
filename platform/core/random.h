#pragma once

#include <cstdint>

#include <glm/glm.hpp>

namespace zx {

// The one seedable generator of a world. Draws do not depend on the standard library's
// distributions, so a seed replays the same on every platform.
class Random {
 public:
  explicit Random(uint64_t seed = 1) { set_seed(seed); }
  void set_seed(uint64_t seed);

  // Integers include `lo` and exclude `hi`; an empty range returns `lo`.
  int range(int lo, int hi);
  // Floats include both bounds (in either order).
  float range(float lo, float hi);
  float value() { return range(0.f, 1.f); }
  glm::vec3 inside_unit_sphere();
  glm::vec2 inside_unit_circle();

 private:
  uint64_t next();
  uint64_t state_[4];
};

}  // namespace zx
