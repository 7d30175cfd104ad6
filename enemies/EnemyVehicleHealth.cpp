#include "enemies/EnemyVehicleHealth.h"

void EnemyVehicleHealth::describe(zx::Describe<EnemyVehicleHealth>& d) {
  d.field("health", &EnemyVehicleHealth::health)
      .op("ApplyDamage", &EnemyVehicleHealth::ApplyDamage);
}

void EnemyVehicleHealth::ApplyDamage(float amount) {
  health -= amount;
}
