/*
 * Lists the AI fields described by name; the compiler checks the member pointers but not the
 * strings, so a misspelt string still builds.
 */
#include "enemies/AI.h"

#include "enemies/CharacterDamage.h"
#include "enemies/NPCRegistry.h"

void AI::describe(zx::Describe<AI>& d) {
  d.field("IsSniper", &AI::IsSniper)
      .field("spawned", &AI::spawned)
      .field("factionNum", &AI::factionNum)
      .field("huntPlayer", &AI::huntPlayer)
      .field("IsAllowToAttack", &AI::IsAllowToAttack)
      .field("eyeHeight", &AI::eyeHeight)
      .field("NPCRegistryComponent", &AI::NPCRegistryComponent)
      .field("CharacterDamageComponent", &AI::CharacterDamageComponent);
}
