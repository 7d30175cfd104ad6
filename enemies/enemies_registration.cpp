#include "enemies/enemies_registration.h"

#include "enemies/AI.h"
#include "enemies/AzuObjectPool.h"
#include "enemies/CharacterDamage.h"
#include "enemies/DroidHealth.h"
#include "enemies/EnemyDeathSystem.h"
#include "enemies/EnemyVehicleHealth.h"
#include "enemies/EnemyWaveSystem.h"
#include "enemies/FadeOutDecals.h"
#include "enemies/LeanColliderDamage.h"
#include "enemies/LocationDamage.h"
#include "enemies/NPCAttack.h"
#include "enemies/NPCRegistry.h"
#include "enemies/NPCSpawner.h"
#include "enemies/RemoveBody.h"
#include "enemies/WaypointGroup.h"
#include "enemies/rustborn/AISight.h"
#include "enemies/rustborn/FreeMovementMotor.h"
#include "enemies/rustborn/GatlingWeapon.h"
#include "enemies/rustborn/GunBarrel.h"
#include "enemies/rustborn/MovementMotor.h"
#include "enemies/rustborn/WeaponAI.h"

void register_enemies_components(zx::Registry& r) {
  r.add<AI>();
  r.add<AzuObjectPool>();
  r.add<CharacterDamage>();
  r.add<DroidHealth>();
  r.add<EnemyDeathSystem>();
  r.add<EnemyVehicleHealth>();
  r.add<EnemyWaveSystem>();
  r.add<FadeOutDecals>();
  r.add<LeanColliderDamage>();
  r.add<LocationDamage>();
  r.add<NPCAttack>();
  r.add<NPCRegistry>();
  r.add<NPCSpawner>();
  r.add<RemoveBody>();
  r.add<WaypointGroup>();
  r.add<Rustborn::AISight>();
  r.add<Rustborn::FreeMovementMotor>();
  r.add<Rustborn::GatlingWeapon>();
  r.add<Rustborn::GunBarrel>();
  r.add<Rustborn::MovementMotor>();
  r.add<Rustborn::WeaponAI>();
}
