#include "enemies/NPCRegistry.h"

#include "enemies/AI.h"
#include "player/FPSRigidBodyWalker.h"

void NPCRegistry::describe(zx::Describe<NPCRegistry>& d) {
  d.field("FPSWalker", &NPCRegistry::FPSWalker).field("playerObj", &NPCRegistry::playerObj);
}

void NPCRegistry::RegisterNPC(zx::Ref<AI>) {}
void NPCRegistry::UnregisterNPC(zx::Ref<AI>) {}
void NPCRegistry::FindClosestTarget(zx::Ref<zx::Object>, zx::Ref<AI>, glm::vec3, float, int) {}
