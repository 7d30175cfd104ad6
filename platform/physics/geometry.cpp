/*
 * Gathers the triangles of solid static colliders in world space, reading the components and their
 * live transforms rather than the physics world's records.
 */
#include "platform/physics/geometry.h"

#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/shapes.h"

namespace zx {

TriangleSoup collect_static_geometry(const World& world, LayerMask layers) {
  TriangleSoup soup;
  for (const Collider* c : world.find_objects_of_type<Collider>()) {
    if (!c->active_and_enabled() || c->is_trigger() || !layers.contains(c->object().layer()))
      continue;
    // Whatever belongs to an enabled body may move.
    if (c->attached_rigidbody()) continue;
    append_triangles(c->shape(), pose_of(c->transform()), soup);
  }
  return soup;
}

}  // namespace zx
