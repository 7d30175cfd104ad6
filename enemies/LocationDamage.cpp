#include "enemies/LocationDamage.h"

#include "enemies/AI.h"

void LocationDamage::describe(zx::Describe<LocationDamage>& d) {
  d.field("AIComponent", &LocationDamage::AIComponent)
      .field("damageMultiplier", &LocationDamage::damageMultiplier);
}

void LocationDamage::ApplyDamage(float, glm::vec3, glm::vec3, zx::Ref<zx::Object>, bool, bool) {}
