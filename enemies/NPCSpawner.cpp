/*
 * Builds soldiers from NPCPrefab and links each one to this spawner, a registry and a route.
 * SpawnNPC does the work both for start and for the described operation of that name. spawnedNPCs
 * sets the limit: a soldier holds a place until his reference goes empty or UnregisterSpawnedNPC
 * removes him.
 */
#include "enemies/NPCSpawner.h"

#include <algorithm>

#include "enemies/AI.h"
#include "enemies/NPCRegistry.h"
#include "enemies/WaypointGroup.h"
#include "platform/core/world.h"
#include "platform/scene/scene_manager.h"

void NPCSpawner::describe(zx::Describe<NPCSpawner>& d) {
  d.field("NPCPrefab", &NPCSpawner::NPCPrefab)
      .field("maxSpawned", &NPCSpawner::maxSpawned)
      .field("spawnOnStart", &NPCSpawner::spawnOnStart)
      .field("waypointGroup", &NPCSpawner::waypointGroup)
      .field("NPCRegistryComponent", &NPCSpawner::NPCRegistryComponent)
      .op("SpawnNPC", &NPCSpawner::SpawnOne);
}

void NPCSpawner::start() {
  // Stops at the first failure: asked for 6 with maxSpawned 4 and none yet made, it makes 4 and
  // gives up on the fifth.
  for (int i = 0; i < spawnOnStart; ++i)
    if (!SpawnNPC()) break;
}

int NPCSpawner::LivingCount() const {
  return static_cast<int>(std::count_if(spawnedNPCs.begin(), spawnedNPCs.end(),
                                        [](const zx::Ref<AI>& a) { return bool(a); }));
}

zx::Ref<AI> NPCSpawner::SpawnNPC() {
  std::erase_if(spawnedNPCs, [](const zx::Ref<AI>& a) { return !a; });
  if (!NPCPrefab || !world().has_scenes() || LivingCount() >= maxSpawned) return {};
  zx::Object* o =
      world().scenes().instantiate(NPCPrefab, transform().position(), transform().rotation());
  AI* ai = o ? o->get_component<AI>() : nullptr;
  if (!ai) {
    // A template without an AI must not leave its object behind in the scene.
    if (o) world().destroy(*o);
    return {};
  }
  NPCRegistry* registry =
      NPCRegistryComponent ? NPCRegistryComponent.get() : NPCRegistry::scene_registry(world());
  zx::Ref<AI> ref = zx::ref_to(*ai);
  ai->spawned = true;
  ai->NPCSpawnerComponent = zx::ref_to(*this);
  // With no group set here, the soldier keeps what his template gave him.
  if (waypointGroup) ai->waypointGroup = waypointGroup;
  if (registry) {
    ai->NPCRegistryComponent = zx::ref_to(*registry);
    registry->RegisterNPC(ref);
  }
  spawnedNPCs.push_back(ref);
  return ref;
}

void NPCSpawner::UnregisterSpawnedNPC(zx::Ref<AI> npc) {
  std::erase_if(spawnedNPCs, [&](const zx::Ref<AI>& a) { return !a || a == npc; });
}
