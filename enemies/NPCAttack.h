#pragma once

#include "platform/scene/describe.h"

// A soldier's gun.
class NPCAttack : public zx::Component {
  ZX_COMPONENT(NPCAttack)
 public:
  float fireRate = 0.2f;
  float damage = 5.f;
  bool isMeleeAttack = false;

  void Fire();
};
