// The soldier's timed routines: spawn, stand watch, patrol, attack, shoot, turn, footsteps
// and model yaw. Perception and the helpers they call are in AI_perception.cpp.

#include <cmath>

#include "enemies/AI.h"
#include "enemies/NPCAttack.h"
#include "enemies/NPCRegistry.h"
#include "enemies/WaypointGroup.h"
#include "platform/anim/animator.h"
#include "platform/core/world.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/collider.h"
#include "player/FPSRigidBodyWalker.h"

namespace {

// Sets how quickly a soldier reacts: about three looks and decisions a second.
constexpr float kIdlePace = 0.3f;
// Horizontal distances below this give no direction to turn to.
constexpr float kTurnEpsilon = 1e-3f;
constexpr float kYawDegreesPerSecond = 180.f;

float horizontal_distance(const glm::vec3& a, const glm::vec3& b) {
  return std::hypot(a.x - b.x, a.z - b.z);
}

}  // namespace

// Reads animInit after the cycle's work, so an InitializeAnim call made in that cycle already
// affects this wait.
zx::WaitAwaiter AI::pacing_wait() const {
  return animInit ? zx::next_frame() : zx::wait_seconds(kIdlePace);
}

// For six seconds after attackedTime the soldier sees six times as far: 30 becomes 180, then falls
// back to 30.
void AI::update_alert_range() {
  attackRangeAmt = attackedTime + 6.f > now() ? attackRange * 6.f : attackRange;
}

void AI::ignore_player_collisions() {
  // Returns without setting collisionState while the player or his capsule is not there, so the
  // next cycle tries again.
  if (collisionState || !playerObj || !playerObj->active_in_scene()) return;
  FPSRigidBodyWalker* w = walker();
  zx::CapsuleCollider* capsule = w ? w->capsule.get() : nullptr;
  auto* physics = world().service<zx::Physics>();
  if (!capsule || !physics) return;
  for (const zx::Ref<zx::Collider>& c : colliders)
    if (c && c->enabled() && capsule->enabled()) physics->ignore_collision(*c, *capsule);
  collisionState = true;
}

// Also silences the footsteps, as SetSpeed(0) makes stepInterval negative. The soldier keeps its
// attack pose until attackTime has passed.
void AI::halt() {
  speedAmt = 0.f;
  if (agent) agent->stop();
  SetSpeed(0.f);
  if (attackFinished && attackTime < now()) set_anim_state(0);
}

void AI::start_turn(glm::vec3 position, float rotationSpeed, float turnTimer, bool attacking) {
  // Two turns running together would both write the rotation in each frame.
  stop_routine(rotate_routine_);
  // A stopped turn never reaches its own last step.
  turning = false;
  rotate_routine_ = start_routine(RotateTowards(position, rotationSpeed, turnTimer, attacking));
}

// Needs a player, which the callers check. With pickNextDestDist at 2.5 the soldier runs beyond 5
// units; nearer than that it walks, but only two seconds after it last had to run, so it does not
// flip between the two at the border.
void AI::approach_player() {
  const float d = glm::distance(transform().position(), playerObj->transform().position());
  if (d > 2.f * pickNextDestDist) {
    speedAmt = runSpeed;
    lastRunTime = now();
  } else if (now() - lastRunTime > 2.f) {
    speedAmt = walkSpeed;
  }
  InitializeAnim();
  TravelToPoint(playerObj->transform().position());
}

// Prepares the agent and then starts exactly one of three behaviours: hunting, patrol or standing
// watch. Without an agent, or when it is still off the nav mesh one frame later, the routine ends
// before any of them starts.
zx::Routine AI::SpawnNPC() {
  co_await zx::wait_seconds(0.1f);
  if (!agent)
    if (auto* a = object().get_component<zx::NavMeshAgent>()) agent = zx::ref_to(*a);
  zx::NavMeshAgent* a = agent.get();
  if (!a) co_return;
  a->set_enabled(false);
  a->set_enabled(true);
  a->speed = runSpeed;
  a->acceleration = 60.f;
  if (!a->is_on_nav_mesh()) {
    co_await zx::next_frame();
    if (!agent || !agent->is_on_nav_mesh()) co_return;
  }
  // Starts the one-second pause in CanSeeTarget.
  spawnTime = now();
  start_routine(PlayFootSteps());
  if (objectWithAnims && objectWithAnims.get() != &object()) start_routine(UpdateModelYaw());

  if (huntPlayer) {
    find_player();
    factionNum = 2;
    if (playerObj) {
      // Filled in before AttackTarget starts, because that routine ends at once when it finds no
      // target.
      target = playerObj;
      targetEyeHeight = player_eye_height();
      lastVisibleTargetPosition =
          playerObj->transform().position() + playerObj->transform().up() * targetEyeHeight;
    }
    attackRange = 2048.f;
    start_routine(AttackTarget());
    speedAmt = runSpeed;
    if (playerObj) TravelToPoint(playerObj->transform().position());
    co_return;
  }
  // The number is checked against the route before use; a missing group, a number out of range or
  // an empty slot leads to StandWatch instead.
  if (!standWatch && waypointGroup && firstWaypoint >= 1 &&
      firstWaypoint <= static_cast<int>(waypointGroup->wayPoints.size()) &&
      waypointGroup->wayPoints[firstWaypoint - 1]) {
    curWayPoint = waypointGroup->wayPoints[firstWaypoint - 1];
    speedAmt = runSpeed;
    // The waypoint becomes the post too, so a later StandWatch does not send the soldier back to
    // where it appeared.
    startPosition = curWayPoint->transform().position();
    TravelToPoint(startPosition);
    start_routine(Patrol());
    co_return;
  }
  TravelToPoint(startPosition);
  start_routine(StandWatch());
}

// Looks and listens from the post or the route: true when there is someone to attack, else the
// registry's closest-target search has had its turn.
bool AI::spot_target() {
  // The range goes first because both the look and the closest-target search work with
  // attackRangeAmt.
  update_alert_range();
  ignore_player_collisions();
  CanSeeTarget();
  if ((target && targetVisible) || heardPlayer || heardTarget) return true;
  if (NPCRegistryComponent)
    NPCRegistryComponent->FindClosestTarget(object().ref(), zx::ref_to(*this),
                                            transform().position(), attackRangeAmt, factionNum);
  return false;
}

zx::Routine AI::StandWatch() {
  for (;;) {
    if (huntPlayer) {
      start_routine(SpawnNPC());
      co_return;
    }
    // Awaited, not started beside the loop, so the watch gives no move orders until the attack is
    // over.
    if (spot_target()) co_await AttackTarget();
    if (attackTime < now()) {
      const glm::vec3 here = transform().position();
      const bool follows = followPlayer && playerObj;
      // An order or the lack of a leader sends the soldier to its post; otherwise it closes up to
      // the player. Within pickNextDestDist of the chosen place it halts.
      if ((!follows || orderedMove) && glm::distance(here, startPosition) > pickNextDestDist) {
        speedAmt = orderedMove ? runSpeed : walkSpeed;
        InitializeAnim();
        TravelToPoint(startPosition);
      } else if (follows && !orderedMove &&
                 glm::distance(here, playerObj->transform().position()) > pickNextDestDist) {
        approach_player();
      } else {
        halt();
      }
    }
    co_await pacing_wait();
  }
}

zx::Routine AI::Patrol() {
  for (;;) {
    if (huntPlayer) {
      start_routine(SpawnNPC());
      co_return;
    }
    // A route can vanish while it is being walked; the soldier then stands watch at startPosition.
    if (!curWayPoint || !waypointGroup || waypointGroup->wayPoints.empty()) {
      start_routine(StandWatch());
      co_return;
    }
    const auto& route = waypointGroup->wayPoints;
    const glm::vec3 point = curWayPoint->transform().position();
    const float to_point = glm::distance(transform().position(), point);
    // Finds the waypoint's index anew each cycle. If it is not on the route, n ends equal to the
    // route's size.
    int n = 0;
    while (n < static_cast<int>(route.size()) && route[n] != curWayPoint) ++n;
    const int last = static_cast<int>(route.size()) - 1;
    const bool arrived = to_point < pickNextDestDist;
    // Ends the patrol at the last stop of a single pass, or at once on arrival when the route has
    // one waypoint and nowhere to go next.
    if (arrived && ((patrolOnce && n == last) || route.size() == 1)) {
      speedAmt = 0.f;
      startPosition = point;
      start_routine(StandWatch());
      co_return;
    }
    if (arrived) {
      // point was read before this, so the move order below still names the old waypoint and the
      // new one follows in the next cycle.
      curWayPoint = PickNextWaypoint(curWayPoint, n);
      // A spawned soldier may run to its first waypoint but walks from there on.
      if (spawned) walkOnPatrol = true;
    }

    if (spot_target()) co_await AttackTarget();

    if (attackTime < now()) {
      const bool follows = followPlayer && playerObj;
      const float patrol_speed = walkOnPatrol ? walkSpeed : runSpeed;
      if (!orderedMove) {
        if (follows && glm::distance(transform().position(), playerObj->transform().position()) >
                           pickNextDestDist) {
          approach_player();
        } else if (follows) {
          halt();
        } else {
          speedAmt = patrol_speed;
          TravelToPoint(point);
        }
      } else if (follows) {
        speedAmt = patrol_speed;
        TravelToPoint(point);
      } else if (glm::distance(transform().position(), startPosition) > pickNextDestDist) {
        speedAmt = runSpeed;
        TravelToPoint(startPosition);
      } else {
        // The order is carried out, so the place it named becomes a post that StandWatch keeps.
        halt();
        start_routine(StandWatch());
        co_return;
      }
    }
    co_await pacing_wait();
  }
}

// Runs until the target is gone, out of range or unseen for too long, and then returns to the idle
// loop that awaited it. Each cycle speaks, steers, looks and, if the aim is good, fires. For a
// hunter the range and timeout exits do not apply.
zx::Routine AI::AttackTarget() {
  for (;;) {
    if (world().time().time_since_scene_load() < 1.0) co_await zx::wait_seconds(1.f);
    // Clears the heard flags on the way out; otherwise spot_target would start the attack again at
    // once.
    if (!target || (TargetAIComponent && !TargetAIComponent->enabled() && !huntPlayer)) {
      damaged = false;
      heardPlayer = false;
      heardTarget = false;
      timeout = 0.f;
      TargetAIComponent.reset();
      co_return;
    }
    const float t = now();
    // Taunts wait for the alert line when there is one, so the first thing heard is the alert.
    // After that, each cycle past tauntDelay draws against tauntChance.
    if (!tauntSnds.empty() && t - lastTauntTime > tauntDelay &&
        world().random().value() < tauntChance && (alertTaunt || alertSnds.empty())) {
      speak(tauntSnds[world().random().range(0, static_cast<int>(tauntSnds.size()))], tauntVol);
      lastTauntTime = t;
    }
    if (!alertTaunt && !alertSnds.empty()) {
      speak(alertSnds[world().random().range(0, static_cast<int>(alertSnds.size()))], alertVol);
      alertTaunt = true;
    }

    // Measured between the two positions before this cycle's move orders; the range and shooting
    // tests below share this one value.
    const float d = glm::distance(transform().position(), target->transform().position());
    if (huntPlayer) {
      InitializeAnim();
      if (playerObj) {
        target = playerObj;
        speedAmt = runSpeed;
        TravelToPoint(playerObj->transform().position());
      }
    } else {
      if ((heardPlayer && (targets_player() || targets_lean())) || heardTarget) {
        InitializeAnim();
        speedAmt = runSpeed;
        SearchTarget(lastVisibleTargetPosition);
      }
      // A hunter never gives up on the player, however far he runs.
      if (d > attackRangeAmt) {
        target.reset();
        speedAmt = walkSpeed;
        co_return;
      }
    }

    zx::Object* lean = lean_object();
    // Remembered before the look, so that the turn and the aim test use this cycle's position.
    // While the lean object is pursued, its position is taken without eye height.
    if (pursueTarget && lean)
      lastVisibleTargetPosition = lean->transform().position();
    else if (target)
      lastVisibleTargetPosition =
          target->transform().position() + target->transform().up() * targetEyeHeight;

    CanSeeTarget();
    if (target && targetVisible) {
      // Every sighting restarts the countdown, so the soldier goes on searching for six seconds
      // after it last saw the target.
      timeout = now() + 6.f;
      if (d > shootRange) {
        if (!huntPlayer) SearchTarget(lastVisibleTargetPosition);
      } else {
        // A turn in progress follows the target by itself; starting a new one each cycle would
        // keep cutting it short.
        if (!turning) start_turn(lastVisibleTargetPosition, 20.f, 2.f, true);
        speedAmt = 0.f;
        SetSpeed(0.f);
        if (agent) agent->speed = 0.f;
      }
      InitializeAnim();
      speedAmt = runSpeed;

      glm::vec3 to_aim = lastVisibleTargetPosition - eye_point();
      // Height is left out so that a target above or below does not count as bad aim: 10 units
      // ahead and 3 up would alone add about 17 degrees.
      to_aim.y = 0.f;
      // A target straight overhead has no horizontal direction, and its angle counts as 0.
      const float a = glm::length(to_aim) > kTurnEpsilon
                          ? zx::angle_between(transform().forward(), to_aim)
                          : 0.f;
      if (d < shootRange && a < shootAngle) {
        if (attackFinished) {
          // Waiting here keeps the loop from moving or turning the soldier until the shot is over.
          co_await Shoot();
        } else {
          speedAmt = 0.f;
          SetSpeed(0.f);
          if (agent) agent->stop();
        }
      }
    } else {
      AmAttacking = false;
      if (!huntPlayer && attackFinished) {
        // Only an expired timeout ends the search. Clearing alertTaunt lets the alert line be
        // spoken again at the next meeting.
        if (timeout < now()) {
          heardPlayer = false;
          heardTarget = false;
          alertTaunt = false;
          speedAmt = 0.f;
          SetSpeed(0.f);
          if (agent) agent->stop();
          target.reset();
          co_return;
        }
        InitializeAnim();
        speedAmt = runSpeed;
        SetSpeed(runSpeed);
        SearchTarget(lastVisibleTargetPosition);
      }
    }
    co_await pacing_wait();
  }
}

zx::Routine AI::Shoot() {
  isenemyfound = true;
  if (!IsAllowToAttack) co_return;
  AmAttacking = true;
  // Lowered before the first wait, so that other routines cannot set the soldier moving in the
  // middle of the shot.
  attackFinished = false;
  speedAmt = 0.f;
  SetSpeed(0.f);
  if (agent) agent->stop();
  set_anim_state(3);
  if (zx::Animator* anim = AnimatorComponent.get()) anim->set_trigger("Attack");

  co_await zx::wait_seconds(delayShootTime);
  // The soldier may have been stopped (or its gun silenced) while the shot was queued.
  if (IsAllowToAttack && NPCAttackComponent && NPCAttackComponent->enabled()) {
    NPCAttackComponent->Fire();
    if (cancelAttackTaunt && vocalFx) vocalFx->stop();
    // Set only when the gun fired: a shot at 10.35 holds the idle loops back until 12.35.
    attackTime = now() + 2.f;
  }
  co_await zx::wait_seconds(delayShootTime +
                            world().random().range(shotDuration, shotDuration + 0.75f));
  attackFinished = true;
  set_anim_state(0);
}

// Turns the soldier until turnTimer runs out or cancelRotate is set; facing the aim does not end
// it early. A turn therefore keeps tracking a moving target for its whole time.
zx::Routine AI::RotateTowards(glm::vec3 position, float rotationSpeed, float turnTimer,
                              bool attacking) {
  const float started = now();
  SetSpeed(0.f);
  if (agent) agent->stop();
  while (now() - started < turnTimer && !cancelRotate) {
    turning = true;
    glm::vec3 aim = lastVisibleTargetPosition;
    zx::Object* lean = lean_object();
    if (pursueTarget) {
      if (lean) position = lean->transform().position();
    } else if (attacking && target && (targets_player() || target_soldier_enabled())) {
      // Read again in every frame, so an attacking soldier follows its target, while a turn made
      // on command keeps to the fixed position.
      aim = target->transform().position() + target->transform().up() * targetEyeHeight;
    } else {
      aim = position;
    }
    const glm::vec3 here = transform().position();
    if (horizontal_distance(aim, here) < kTurnEpsilon) break;
    const glm::quat look = zx::look_rotation({aim.x - here.x, 0.f, aim.z - here.z});
    // Never past the aim, however long the frame.
    const float step = std::min(1.f, rotationSpeed * world().time().delta_time());
    const glm::quat turned = zx::slerp(transform().rotation(), look, step);
    // Only the yaw is kept, so the soldier stays upright.
    transform().set_rotation(zx::from_euler({0.f, zx::to_euler(turned).y, 0.f}));
    co_await zx::next_frame();
  }
  turning = false;
  // Used up here, so that one cancel does not stop the following turn as well.
  cancelRotate = false;
}

// Turns the model within the soldier's object, leaving the soldier's own rotation to the agent and
// RotateTowards. At 180 degrees a second a change of 90 takes half a second.
zx::Routine AI::UpdateModelYaw() {
  for (;;) {
    if (zx::Object* model = objectWithAnims.get()) {
      const float goal = stepInterval > 0.f ? movingYaw : idleYaw;
      yawAmt =
          zx::move_towards_angle(yawAmt, goal, kYawDegreesPerSecond * world().time().delta_time());
      model->transform().set_local_rotation(zx::from_euler({0.f, yawAmt, 0.f}));
    }
    co_await zx::next_frame();
  }
}

zx::Routine AI::PlayFootSteps() {
  for (;;) {
    if (!footSteps.empty() && stepInterval > 0.f && footstepsFx) {
      footstepsFx->pitch = 1.f;
      footstepsFx->volume = footStepVol;
      footstepsFx->play_one_shot(
          footSteps[world().random().range(0, static_cast<int>(footSteps.size()))]);
    }
    // While standing the routine checks every frame, so the first step sounds as soon as the
    // soldier moves, and a negative interval never reaches wait_seconds.
    if (stepInterval > 0.f)
      co_await zx::wait_seconds(stepInterval);
    else
      co_await zx::next_frame();
  }
}
