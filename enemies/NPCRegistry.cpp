/*
 * Keeps the list of soldiers and picks targets from it. FindClosestTarget finds the nearest
 * hostile soldier, weighs the player's distance against it and writes the outcome straight into
 * the searcher's AI. The distance members are overwritten by each search, so they describe only
 * the latest one. player_object and player_eye_height take the player from FPSPlayer::instance,
 * not from the registry's fields.
 */
#include "enemies/NPCRegistry.h"

#include <algorithm>
#include <limits>

#include "enemies/AI.h"
#include "platform/core/world.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"

void NPCRegistry::describe(zx::Describe<NPCRegistry>& d) {
  d.field("FPSWalker", &NPCRegistry::FPSWalker)
      .field("Npcs", &NPCRegistry::Npcs)
      .field("playerObj", &NPCRegistry::playerObj)
      .field("playerTransform", &NPCRegistry::playerTransform);
}

void NPCRegistry::RegisterNPC(zx::Ref<AI> npc) {
  if (!npc) return;
  // Registering the same soldier twice keeps one entry.
  if (std::find(Npcs.begin(), Npcs.end(), npc) == Npcs.end()) Npcs.push_back(npc);
}

void NPCRegistry::UnregisterNPC(zx::Ref<AI> NpcAI) {
  // Entries whose soldier is gone are dropped too: the search assumes living soldiers.
  std::erase_if(Npcs, [&](const zx::Ref<AI>& n) { return !n || n == NpcAI; });
}

bool NPCRegistry::IsHostile(int attacker, int other) {
  switch (attacker) {
    case 1:
      return other == 2 || other == 3;
    case 2:
      return other == 1 || other == 3;
    case 3:
      // Not symmetric: 3 attacks any other number, 7 included, but 7 attacks nobody.
      return other != 3;
    default:
      return false;
  }
}

NPCRegistry* NPCRegistry::scene_registry(const zx::World& world) {
  zx::Object* manager = world.find("NPC Manager");
  return manager ? manager->get_component<NPCRegistry>() : nullptr;
}

zx::Object* NPCRegistry::player_object() {
  FPSPlayer* player = FPSPlayer::instance.get();
  return player ? &player->object() : nullptr;
}

float NPCRegistry::player_eye_height() {
  FPSPlayer* player = FPSPlayer::instance.get();
  FPSRigidBodyWalker* w = player ? player->FPSWalkerComponent.get() : nullptr;
  return w && w->capsule ? w->capsule->height() * 0.25f : 0.f;
}

FPSRigidBodyWalker* NPCRegistry::walker() const {
  FPSPlayer* player = FPSPlayer::instance.get();
  if (player && player->FPSWalkerComponent) return player->FPSWalkerComponent.get();
  // Used when there is no player instance or it has no walker.
  return FPSWalker.get();
}

void NPCRegistry::FindClosestTarget(zx::Ref<zx::Object> NPC, zx::Ref<AI> NpcAIcomponent,
                                    glm::vec3 myPos, float distance, int myFaction) {
  AI* self = NpcAIcomponent.get();
  if (!self) return;
  zx::Object* player = player_object();
  const FPSRigidBodyWalker* w = walker();

  nearestNpcDist = distance;
  // Infinity makes the distance tests fail when there is no player.
  playerDist = player ? glm::distance(player->transform().position(), myPos)
                      : std::numeric_limits<float>::infinity();
  playerDistMod = distance;
  // Sneaking shortens the range at which the player counts, unless he was heard. With distance 40
  // and sneakRangeMod 0.5, a crouched player counts within 20 and a prone one within 15.
  if (!self->heardPlayer && w) {
    if (w->prone)
      playerDistMod = distance * self->sneakRangeMod * 0.75f;
    else if (w->crouched)
      playerDistMod = distance * self->sneakRangeMod;
  }

  AI* chosen = nullptr;
  for (const zx::Ref<AI>& entry : Npcs) {
    AI* n = entry.get();
    if (!n || n == self || (NPC && &n->object() == NPC.get())) continue;
    NpcDist = glm::distance(n->transform().position(), myPos);
    if (NpcDist < distance && NpcDist < nearestNpcDist && IsHostile(myFaction, n->factionNum)) {
      chosen = n;
      nearestNpcDist = NpcDist;
    }
  }

  // The player must be nearer than the nearest hostile soldier, and faction 1 does not pick him by
  // distance; huntPlayer overrides both.
  const bool player_near =
      myFaction != 1 && playerDist < playerDistMod && playerDist < nearestNpcDist;
  if (player && (player_near || self->huntPlayer)) {
    self->target = player->ref();
    self->targetEyeHeight = player_eye_height();
    self->TargetAIComponent.reset();
    return;
  }
  // With nobody found, the previous target stays in place.
  if (!chosen) return;
  self->TargetAIComponent = zx::ref_to(*chosen);
  self->targetEyeHeight = chosen->eyeHeight;
  self->target = chosen->object().ref();
  self->lastVisibleTargetPosition =
      chosen->transform().position() + chosen->transform().up() * chosen->eyeHeight;
}
