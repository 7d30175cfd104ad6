/*
 * Adds the navigation components, here NavMeshAgent, to the given registry.
 */
#include "platform/nav/nav_registration.h"

#include "platform/nav/nav_mesh_agent.h"

namespace zx {

void register_nav_components(Registry& r) {
  r.add<NavMeshAgent>();
}

}  // namespace zx
