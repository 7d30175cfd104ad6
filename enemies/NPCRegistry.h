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
  zx::Ref<zx::Object> playerTransform;
  float nearestNpcDist = 0.f;
  float NpcDist = 0.f;
  float playerDist = 0.f;
  float playerDistMod = 0.f;

  void RegisterNPC(zx::Ref<AI> npc);
  void UnregisterNPC(zx::Ref<AI> NpcAI);
  void FindClosestTarget(zx::Ref<zx::Object> NPC, zx::Ref<AI> NpcAIcomponent, glm::vec3 myPos,
                         float distance, int myFaction);

  // Whether a soldier of faction `attacker` attacks one of faction `other`.
  static bool IsHostile(int attacker, int other);
  // The registry on the scene's "NPC Manager", if there is one.
  static NPCRegistry* scene_registry(const zx::World& world);
  // The player object (FPSPlayer::instance), or nullptr.
  static zx::Object* player_object();
  // Soldiers aim a quarter of the player's capsule above his position.
  static float player_eye_height();

 private:
  FPSRigidBodyWalker* walker() const;
};
