#include "enemies/enemies_registration.h"

#include "enemies/AI.h"
#include "enemies/CharacterDamage.h"
#include "enemies/DroidHealth.h"
#include "enemies/EnemyVehicleHealth.h"
#include "enemies/EnemyWaveSystem.h"
#include "enemies/LeanColliderDamage.h"
#include "enemies/LocationDamage.h"
#include "enemies/NPCAttack.h"
#include "enemies/NPCRegistry.h"

void register_enemies_components(zx::Registry& r) {
  r.add<AI>();
  r.add<CharacterDamage>();
  r.add<DroidHealth>();
  r.add<EnemyVehicleHealth>();
  r.add<EnemyWaveSystem>();
  r.add<LeanColliderDamage>();
  r.add<LocationDamage>();
  r.add<NPCAttack>();
  r.add<NPCRegistry>();
}
