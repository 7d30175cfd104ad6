#include "enemies/NPCAttack.h"

void NPCAttack::describe(zx::Describe<NPCAttack>& d) {
  d.field("fireRate", &NPCAttack::fireRate)
      .field("damage", &NPCAttack::damage)
      .op("Fire", &NPCAttack::Fire);
}

void NPCAttack::Fire() {}
