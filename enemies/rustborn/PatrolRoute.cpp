/*
 * Turns a route index into a position, read from the point's object at each call, so a point that
 * moves is followed.
 */
#include "enemies/rustborn/PatrolRoute.h"

#include "platform/core/object.h"
#include "platform/core/transform.h"

namespace Rustborn {

void PatrolRoute::describe(zx::Describe<PatrolRoute>& d) {
  d.field("pingPong", &PatrolRoute::pingPong).field("points", &PatrolRoute::points);
}

glm::vec3 PatrolRoute::GetPoint(int index) const {
  if (index < 0 || index >= Count() || !points[index]) return transform().position();
  return points[index]->transform().position();
}

}  // namespace Rustborn
