#pragma once

#include <vector>

#include <glm/vec3.hpp>

#include "platform/scene/describe.h"

class AI;
class FPSRigidBodyWalker;

// The soldier registry of a battle scene, on the object named "NPC Manager".
class NPCRegistry : public zx::Component {
  ZX_COMPONENT(NPCRegistry)
 public:
  zx::Ref<FPSRigidBodyWalker> FPSWalker;
  std::vector<zx::Ref<AI>> Npcs;
  zx::Ref<zx::Object> playerObj;

  void RegisterNPC(zx::Ref<AI> npc);
  void UnregisterNPC(zx::Ref<AI> NpcAI);
  void FindClosestTarget(zx::Ref<zx::Object> NPC, zx::Ref<AI> NpcAIcomponent, glm::vec3 myPos,
                         float distance, int myFaction);
};
