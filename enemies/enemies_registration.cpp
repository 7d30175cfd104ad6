/*
 * Hands the enemy components, both the global ones and those in the Rustborn namespace, to a
 * registry so that the engine knows them by type. The function is a flat list of add<T>() calls
 * with no conditions and no state of its own. T is fixed at compile time, so a new component needs
 * its header included here as well as a line in the list. Abstract helpers such as
 * Rustborn::AIBehaviour, which carries no ZX_COMPONENT macro, have no line.
 */
#include "enemies/enemies_registration.h"

#include "enemies/AI.h"
#include "enemies/AzuObjectPool.h"
#include "enemies/CharacterDamage.h"
#include "enemies/DieEnemyOutOfEnv.h"
#include "enemies/DroidHealth.h"
#include "enemies/DroneBullet.h"
#include "enemies/EnemyDeathSystem.h"
#include "enemies/EnemyTopScores.h"
#include "enemies/EnemyVehicleHealth.h"
#include "enemies/EnemyWaveSystem.h"
#include "enemies/Explosion.h"
#include "enemies/FadeOutDecals.h"
#include "enemies/GunCycle.h"
#include "enemies/LeanColliderDamage.h"
#include "enemies/LocationDamage.h"
#include "enemies/NPCAttack.h"
#include "enemies/NPCRegistry.h"
#include "enemies/NPCSpawner.h"
#include "enemies/RemoveBody.h"
#include "enemies/ShootingPoint.h"
#include "enemies/WaypointGroup.h"
#include "enemies/look_at_player.h"
#include "enemies/robotShoot.h"
#include "enemies/rustborn/AI.h"
#include "enemies/rustborn/AIActivator.h"
#include "enemies/rustborn/AISight.h"
#include "enemies/rustborn/ComponentHealth.h"
#include "enemies/rustborn/DroidDestroyer.h"
#include "enemies/rustborn/FreeMovementMotor.h"
#include "enemies/rustborn/GatlingWeapon.h"
#include "enemies/rustborn/GunBarrel.h"
#include "enemies/rustborn/Health.h"
#include "enemies/rustborn/HoverAttackMoveController.h"
#include "enemies/rustborn/MovementMotor.h"
#include "enemies/rustborn/PatrolRoute.h"
#include "enemies/rustborn/ProjectileTargetable.h"
#include "enemies/rustborn/ProjectileWeapon.h"
#include "enemies/rustborn/ReturnMoveController.h"
#include "enemies/rustborn/StaticAttackController.h"
#include "enemies/rustborn/StaticReturnController.h"
#include "enemies/rustborn/WalkerAttackMoveController.h"
#include "enemies/rustborn/WeaponAI.h"
#include "enemies/rustborn/WheelerAttackMoveController.h"
#include "enemies/rustborn/WheelerMovementMotor.h"

// The registry belongs to the caller; this function fills it and keeps no reference to it
// afterwards.
void register_enemies_components(zx::Registry& r) {
  // This is the global AI from enemies/AI.h, a different class from Rustborn::AI further down.
  r.add<AI>();
  r.add<AzuObjectPool>();
  r.add<CharacterDamage>();
  r.add<DieEnemyOutOfEnv>();
  r.add<DroidHealth>();
  r.add<DroneBullet>();
  r.add<EnemyDeathSystem>();
  r.add<EnemyVehicleHealth>();
  r.add<EnemyTopScores>();
  r.add<EnemyWaveSystem>();
  r.add<Explosion>();
  r.add<FadeOutDecals>();
  r.add<GunCycle>();
  r.add<LeanColliderDamage>();
  r.add<LocationDamage>();
  r.add<NPCAttack>();
  r.add<NPCRegistry>();
  r.add<NPCSpawner>();
  r.add<RemoveBody>();
  r.add<ShootingPoint>();
  r.add<WaypointGroup>();
  r.add<look_at_player>();
  r.add<robotShoot>();
  // The namespace has to be spelled out from here on, since a bare AI would add the global class a
  // second time. Rustborn::AI carries the dotted name "Rustborn.AI" from its ZX_COMPONENT_NAMED
  // macro, which keeps the two apart by name too.
  r.add<Rustborn::AI>();
  r.add<Rustborn::AIActivator>();
  r.add<Rustborn::AISight>();
  r.add<Rustborn::ComponentHealth>();
  r.add<Rustborn::DroidDestroyer>();
  r.add<Rustborn::Health>();
  r.add<Rustborn::HoverAttackMoveController>();
  r.add<Rustborn::PatrolRoute>();
  // No include is named after this type: its declaration arrives through one of the other headers,
  // so dropping an include that looks unused can break this line.
  r.add<Rustborn::Projectile>();
  r.add<Rustborn::ProjectileTargetable>();
  r.add<Rustborn::ProjectileWeapon>();
  r.add<Rustborn::ReturnMoveController>();
  r.add<Rustborn::StaticAttackController>();
  r.add<Rustborn::StaticReturnController>();
  r.add<Rustborn::WalkerAttackMoveController>();
  r.add<Rustborn::WheelerAttackMoveController>();
  r.add<Rustborn::WheelerMovementMotor>();
  r.add<Rustborn::FreeMovementMotor>();
  r.add<Rustborn::GatlingWeapon>();
  r.add<Rustborn::GunBarrel>();
  r.add<Rustborn::MovementMotor>();
  r.add<Rustborn::WeaponAI>();
}
