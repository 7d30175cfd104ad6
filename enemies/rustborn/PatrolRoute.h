#pragma once

#include <vector>

#include <glm/vec3.hpp>

#include "platform/scene/describe.h"

namespace Rustborn {

// The points a returning droid patrols, in order; ping-pong routes walk back the way they came.
class PatrolRoute : public zx::Component {
  ZX_COMPONENT_NAMED(PatrolRoute, "Rustborn.PatrolRoute")
 public:
  bool pingPong = false;
  std::vector<zx::Ref<zx::Object>> points;

  int Count() const { return static_cast<int>(points.size()); }
  // The point's position; the route's own for an index out of range or a missing point.
  glm::vec3 GetPoint(int index) const;
};

}  // namespace Rustborn
