/*
 * Passes damage on unchanged to the linked player; with the reference unset a hit does nothing.
 */
#include "enemies/LeanColliderDamage.h"

#include "player/FPSPlayer.h"

void LeanColliderDamage::describe(zx::Describe<LeanColliderDamage>& d) {
  d.field("FPSPlayerComponent", &LeanColliderDamage::FPSPlayerComponent)
      .op("ApplyDamage", &LeanColliderDamage::ApplyDamage);
}

void LeanColliderDamage::ApplyDamage(float damage) {
  if (FPSPlayerComponent) FPSPlayerComponent->ApplyDamage(damage);
}
