/*
 * Checks whether an object is the player or his lean collider, and applies the damage before
 * calling PainFadeCall.
 */
#include "enemies/PlayerDamage.h"

#include "enemies/LeanColliderDamage.h"
#include "platform/core/object.h"
#include "player/FPSPlayer.h"

bool hurt_player_at(zx::Object& o, float damage) {
  if (auto* player = o.get_component<FPSPlayer>()) {
    player->ApplyDamage(damage);
    player->PainFadeCall();
    return true;
  }
  if (auto* lean = o.get_component<LeanColliderDamage>()) {
    lean->ApplyDamage(damage);
    FPSPlayer* owner = lean->FPSPlayerComponent.get();
    // With the reference unset, the player is looked for among the parents.
    if (!owner) owner = o.get_component_in_parent<FPSPlayer>(true);
    if (owner) owner->PainFadeCall();
    return true;
  }
  return false;
}
