#pragma once

#include <vector>

#include "platform/core/assets.h"
#include "platform/scene/describe.h"

class AI;
class NPCRegistry;
class WaypointGroup;

// Makes soldiers from a template at its own position and keeps the living ones.
class NPCSpawner : public zx::Component {
  ZX_COMPONENT(NPCSpawner)
 public:
  zx::TemplateRef NPCPrefab;
  int maxSpawned = 4;                    // living soldiers at most
  int spawnOnStart = 0;                  // soldiers made when the spawner starts
  zx::Ref<WaypointGroup> waypointGroup;  // route handed to each new soldier
  zx::Ref<NPCRegistry> NPCRegistryComponent;
  std::vector<zx::Ref<AI>> spawnedNPCs;

  void start() override;

  // The new soldier, or nothing when the spawner is full or the template cannot be built.
  zx::Ref<AI> SpawnNPC();
  void SpawnOne() { SpawnNPC(); }
  void UnregisterSpawnedNPC(zx::Ref<AI> npc);
  int LivingCount() const;
};
