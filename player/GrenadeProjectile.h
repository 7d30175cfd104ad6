#pragma once

#include "platform/scene/describe.h"

class WeaponBehavior;

// A thrown grenade: bounces about on its rigid body and explodes when its fuse has burnt.
class GrenadeProjectile : public zx::Component {
  ZX_COMPONENT(GrenadeProjectile)
 public:
  float fuseTime = 3.f;
  float explosionRadius = 6.f;
  float explosionDamage = 60.f;  // at the centre, fading to nothing at the radius
  float explosionForce = 12.f;
  zx::Ref<zx::Object> attacker;      // the player who threw it
  zx::Ref<WeaponBehavior> launcher;  // counts the blast as a hit when it hurts an enemy
  bool exploded = false;

  void start() override;
  void Explode();
};
