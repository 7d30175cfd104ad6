/*
 * Holds the state of one soldier and declares the routines that run it. on_enable gathers the
 * soldier's parts and, unless spawned is set, starts SpawnNPC, which hands over to Patrol or
 * StandWatch, or for a hunter straight to AttackTarget. The two idle loops look for a target in
 * each cycle and await AttackTarget, which in turn awaits Shoot. The routines work together
 * through shared fields: target, timeout, attackTime and attackFinished decide whether the soldier
 * may move, keep searching or fire, so a change to one of them reaches several routines.
 */
#pragma once

#include <vector>

#include <glm/vec3.hpp>

#include "platform/audio/audio_source.h"
#include "platform/core/assets.h"
#include "platform/core/math.h"
#include "platform/physics/physics.h"
#include "platform/scene/describe.h"
#include "state/EnemyType.h"

namespace zx {
class Animator;
class ClipAnimation;
class Collider;
class MeshRenderer;
class NavMeshAgent;
}  // namespace zx

class CharacterDamage;
class NPCAttack;
class NPCRegistry;
class NPCSpawner;
class WaypointGroup;
class FPSRigidBodyWalker;
class PlayerWeapons;
class WeaponBehavior;

// A soldier's behaviour: perception, targeting and the timed routines.
class AI : public zx::Component {
  ZX_COMPONENT(AI)
 public:
  EnemyType MyType = EnemyType::Compaign;
  bool IsSniper = false;
  zx::Ref<zx::Object> PlayerDeathCamTargetPoint;
  zx::Ref<zx::MeshRenderer> MyMesh;
  zx::Ref<zx::Collider> MyCOllider;
  bool spawned = false;
  zx::Ref<zx::Object> playerObj;
  zx::Ref<zx::Object> playerTransform;
  zx::Ref<zx::Object> NPCMgrObj;
  zx::Ref<zx::Object> weaponObj;
  zx::Ref<FPSRigidBodyWalker> FPSWalker;
  zx::Ref<NPCAttack> NPCAttackComponent;
  zx::Ref<CharacterDamage> CharacterDamageComponent;
  zx::Ref<PlayerWeapons> PlayerWeaponsComponent;
  zx::Ref<WeaponBehavior> WeaponBehaviorComponent;
  zx::Ref<CharacterDamage> TargetCharacterDamageComponent;
  zx::Ref<NPCSpawner> NPCSpawnerComponent;
  zx::Ref<NPCRegistry> NPCRegistryComponent;
  zx::Ref<AI> TargetAIComponent;
  zx::Ref<zx::NavMeshAgent> agent;
  std::vector<zx::Ref<zx::Collider>> colliders;
  // True once the soldier's colliders ignore the player's capsule; on_enable clears it so that the
  // pairs are set up again.
  bool collisionState = false;
  zx::Ref<zx::ClipAnimation> AnimationComponent;
  zx::Ref<zx::Animator> AnimatorComponent;
  float animSpeed = 0.f;
  bool recycleNpcObjOnDeath = false;
  zx::Ref<zx::Object> objectWithAnims;
  float randomSpawnChance = 1.f;
  float runSpeed = 6.f;
  float walkSpeed = 1.f;
  float walkAnimSpeed = 1.f;
  float runAnimSpeed = 1.f;
  float speedAmt = 1.f;
  float lastRunTime = 0.f;
  float idleYaw = 0.f;
  float movingYaw = 0.f;
  float yawAmt = 0.f;
  // Faction 1 leaves the player alone until playerAttacked is set, and CommandNPC serves no other
  // faction. SpawnNPC moves a hunter to faction 2.
  int factionNum = 1;
  bool ignoreFriendlyFire = false;
  bool playerAttacked = false;
  // The start value puts the six-second alert in the past even at time 0: -16 + 6 = -10.
  float attackedTime = -16.f;
  zx::Ref<zx::Object> myTransform;
  glm::vec3 upVec{0.f, 1.f, 0.f};
  bool huntPlayer = false;
  bool patrolOnce = false;
  bool walkOnPatrol = true;
  zx::Ref<zx::Object> curWayPoint;
  zx::Ref<WaypointGroup> waypointGroup;
  // Counted from 1, so 1 means wayPoints[0]; a number outside the route makes SpawnNPC choose
  // StandWatch.
  int firstWaypoint = 1;
  bool standWatch = false;
  bool followPlayer = false;
  bool followOnUse = false;
  bool leadPlayer = false;
  bool playerFollow = false;
  // While true, StandWatch goes to startPosition, at a run, before it thinks of following the
  // player.
  bool orderedMove = false;
  // True only between the first and second InitializeAnim calls; pacing_wait then waits one frame
  // instead of kIdlePace.
  bool animInit = false;
  bool animInitialized = false;
  float commandedTime = 0.f;
  float talkedTime = 0.f;
  bool countBackwards = false;
  // Arrival radius for waypoints, the post and the player alike.
  float pickNextDestDist = 2.5f;
  glm::vec3 startPosition{0.f};
  float spawnTime = 0.f;
  float vocalVol = 0.7f;
  zx::ClipRef stayFx1;
  zx::ClipRef stayFx2;
  zx::ClipRef followFx1;
  zx::ClipRef followFx2;
  zx::ClipRef moveToFx1;
  zx::ClipRef moveToFx2;
  zx::ClipRef jokeFx;
  zx::ClipRef jokeFx2;
  int jokeActivate = 33;
  // The time at which the joke began, not a flag; CommandNPC adds the clip length to learn whether
  // it is over.
  float jokePlaying = 0.f;
  int jokeCount = 0;
  std::vector<zx::ClipRef> tauntSnds;
  bool cancelAttackTaunt = false;
  float lastTauntTime = 0.f;
  float tauntDelay = 2.f;
  float tauntChance = 0.5f;
  float tauntVol = 0.7f;
  std::vector<zx::ClipRef> alertSnds;
  float alertVol = 0.7f;
  bool alertTaunt = false;
  zx::Ref<zx::AudioSource> vocalFx;
  zx::Ref<zx::AudioSource> footstepsFx;
  std::vector<zx::ClipRef> footSteps;
  float footStepVol = 0.5f;
  float walkStepTime = 1.f;
  float runStepTime = 1.f;
  // Seconds between footsteps. Zero or less means standing, which silences the steps and turns the
  // model to idleYaw.
  float stepInterval = 0.f;
  float stepTime = 0.f;
  float shootRange = 15.f;
  float attackRange = 30.f;
  float listenRange = 30.f;
  float shotDuration = 0.f;
  float shootAnimSpeed = 1.f;
  // Working copy of attackRange. The idle loops rewrite it each time they look for a target, so a
  // value written here does not last.
  float attackRangeAmt = 30.f;
  float sneakRangeMod = 0.4f;
  float shootAngle = 3.f;
  float delayShootTime = 0.35f;
  float randShotDelay = 0.75f;
  float eyeHeight = 0.4f;
  bool drawDebugGizmos = false;
  zx::Ref<zx::Object> target;
  bool targetVisible = false;
  float lastVisibleTime = 0.f;
  glm::vec3 targetPos{0.f};
  float targetRadius = 0.f;
  // Shoot sets this two seconds ahead of a shot. Until that moment passes the idle loops give no
  // move orders, and a soldier that targets this one can hear it.
  float attackTime = -16.f;
  // False from the start of a shot to its end. TravelToPoint and SearchTarget do nothing
  // meanwhile, so a routine that clears it must also set it again.
  bool attackFinished = true;
  bool turning = false;
  bool cancelRotate = false;
  bool followed = false;
  float targetDistance = 0.f;
  glm::vec3 targetDirection{0.f};
  std::vector<zx::RaycastHit> hits;
  bool sightBlocked = false;
  bool playerIsBehind = false;
  float targetEyeHeight = 0.f;
  bool pursueTarget = false;
  glm::vec3 lastVisibleTargetPosition{0.f};
  // A moment, not a duration: AttackTarget gives up an unseen target once the clock has passed it.
  float timeout = 0.f;
  bool heardPlayer = false;
  bool heardTarget = false;
  bool damaged = false;
  bool damagedState = false;
  float lastDamageTime = 0.f;
  zx::LayerMask searchMask = zx::LayerMask::nothing();
  zx::RaycastHit attackHit;
  bool AmAttacking = false;
  bool IsAllowToAttack = false;
  bool isenemyfound = false;
  // Behaviour: enemies/AI_perception.cpp and enemies/AI_routines.cpp.
  void on_enable() override;
  void start() override;

  void CanSeeTarget();
  // Runs toward the target's current position; `position` is where it was last seen.
  void SearchTarget(glm::vec3 position);
  void TravelToPoint(glm::vec3 position);
  void SetSpeed(float speed);
  zx::Ref<zx::Object> PickNextWaypoint(zx::Ref<zx::Object> currentWaypoint, int curWaypointNumber);
  void InitializeAnim();
  void CommandNPC();
  void GoToPosition(glm::vec3 position, bool runToPos);
  void ChangeFaction(int factionChange);

  zx::Routine SpawnNPC();
  zx::Routine StandWatch();
  zx::Routine Patrol();
  zx::Routine AttackTarget();
  zx::Routine Shoot();
  zx::Routine RotateTowards(glm::vec3 position, float rotationSpeed, float turnTimer,
                            bool attacking);
  zx::Routine PlayFootSteps();
  zx::Routine UpdateModelYaw();

  // The soldier leaves the battle before it ever fought (randomSpawnChance).
  void LeaveBattle();

 private:
  float now() const;
  glm::vec3 eye_point() const;
  // Fills the player links that are still empty: the player may appear after the soldier.
  void find_player();
  FPSRigidBodyWalker* walker() const;
  zx::Object* lean_object() const;
  float player_eye_height() const;
  bool targets_player() const;
  bool targets_lean() const;
  bool target_soldier_enabled() const;
  bool shooting() const { return !attackFinished; }
  // A cycle of the idle and combat loops ends with this wait.
  zx::WaitAwaiter pacing_wait() const;
  void update_alert_range();
  bool spot_target();
  void ignore_player_collisions();
  void halt();
  void speak(const zx::ClipRef& clip, float volume);
  void start_turn(glm::vec3 position, float rotationSpeed, float turnTimer, bool attacking);
  void approach_player();
  void set_anim_state(int state);
  void setup_audio();
  zx::AudioSource* make_source(float volume);

  // The latest turn, kept so that start_turn can stop it before it starts another.
  zx::RoutineId rotate_routine_;
  bool called_player_spotted_ = false;  // this soldier has called out the player once
};
