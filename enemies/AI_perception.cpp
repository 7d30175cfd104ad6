// The soldier's set-up, sight and hearing, travel helpers, speed rule, waypoint rule and the
// player's commands. The timed routines are in AI_routines.cpp.

#include <algorithm>
#include <cmath>

#include "audio/voice_line.h"
#include "enemies/AI.h"
#include "enemies/CharacterDamage.h"
#include "enemies/EnemyWaveSystem.h"
#include "enemies/NPCAttack.h"
#include "enemies/NPCRegistry.h"
#include "enemies/NPCSpawner.h"
#include "enemies/WaypointGroup.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio.h"
#include "platform/core/world.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"
#include "platform/scene/scene_manager.h"
#include "player/CameraControl.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/PlayerWeapons.h"
#include "player/WeaponBehavior.h"

namespace {

// Layers the sight ray looks at: default, cover, player, soldiers' bodies, lean collider.
const zx::LayerMask kSearchLayers = zx::LayerMask::of({0, 10, 11, 13, 20});
// Below this the soldier and the point are taken to be in the same place.
constexpr float kSameSpot = 1e-4f;
// update_alert_range and AttackTarget write the same six seconds as a plain 6, so a change here
// has to be made there too.
constexpr float kAlertSeconds = 6.f;
// Splits presses into two kinds: a longer gap toggles following, a shorter one counts towards the
// joke.
constexpr float kQuickCommand = 0.5f;

bool in_hierarchy(const zx::Object& part, const zx::Object& root) {
  return part.transform().is_child_of(root.transform());
}

}  // namespace

float AI::now() const {
  return static_cast<float>(world().time().time());
}

glm::vec3 AI::eye_point() const {
  return transform().position() + upVec * eyeHeight;
}

// --- set-up and registration ---

void AI::on_enable() {
  myTransform = object().ref();
  upVec = zx::kUp;
  startPosition = transform().position();
  timeout = 0.f;
  attackedTime = -16.f;
  collisionState = false;
  // Routines stopped by a deactivation never reached their last step.
  attackFinished = true;
  turning = false;
  cancelRotate = false;
  if (jokeFx) {
    auto* audio = world().service<zx::Audio>();
    // Two clip lengths before zero makes the joke count as finished from the start: for a 4 second
    // clip, -8 + 4 = -4, which is earlier than any game time.
    jokePlaying = audio ? -2.f * static_cast<float>(audio->clips().length(jokeFx)) : 0.f;
  }
  setup_audio();
  searchMask = kSearchLayers;
  // Without a separate model the soldier's own object stands in. SpawnNPC compares the two and
  // then leaves out UpdateModelYaw, which would otherwise overwrite the rotation that
  // RotateTowards sets.
  if (!objectWithAnims) objectWithAnims = object().ref();
  if (auto* anim = objectWithAnims->get_component<zx::Animator>())
    AnimatorComponent = zx::ref_to(*anim);
  find_player();
  if (auto* gun = object().get_component<NPCAttack>()) NPCAttackComponent = zx::ref_to(*gun);
  if (auto* health = object().get_component<CharacterDamage>())
    CharacterDamageComponent = zx::ref_to(*health);
  // on_enable can run again on the same soldier, and without the clear each collider would be
  // listed twice.
  colliders.clear();
  for (zx::Collider* c : object().get_components_in_children<zx::Collider>(true))
    colliders.push_back(zx::ref_to(*c));
  attackRangeAmt = attackRange;
  set_anim_state(0);
  if (!spawned) {
    // Loops left from before would otherwise run beside the new ones and write the same fields.
    stop_all_routines();
    start_routine(SpawnNPC());
  }
}

zx::AudioSource* AI::make_source(float volume) {
  auto* s = object().add_component<zx::AudioSource>();
  s->play_on_awake = false;
  s->spatial_blend = 1.f;
  s->pitch = 1.f;
  s->max_distance = 10.f;
  s->rolloff = zx::Rolloff::Linear;
  s->volume = volume;
  return s;
}

void AI::setup_audio() {
  // Each enable would otherwise add two more sources to a soldier that is switched on again.
  if (!footstepsFx) footstepsFx = zx::ref_to(*make_source(footStepVol));
  if (!vocalFx) vocalFx = zx::ref_to(*make_source(vocalVol));
  footstepsFx->volume = footStepVol;
  vocalFx->volume = vocalVol;
}

// The main camera's CameraControl is asked first and the registry second. playerObj is refreshed
// on each success, while the walker and weapons are looked up only when empty. With no player
// found, the old links stay as they are.
void AI::find_player() {
  zx::Object* player = nullptr;
  CameraControl* control = nullptr;
  if (zx::Camera* cam = zx::Camera::main(world())) {
    control = cam->object().get_component<CameraControl>();
    if (control && control->playerObj) player = control->playerObj.get();
  }
  if (!player) player = NPCRegistry::player_object();
  if (!player) return;
  playerObj = player->ref();
  playerTransform = player->ref();
  if (!FPSWalker) {
    FPSRigidBodyWalker* w = player->get_component<FPSRigidBodyWalker>();
    if (!w)
      if (FPSPlayer* core = player->get_component<FPSPlayer>()) w = core->FPSWalkerComponent.get();
    if (w) FPSWalker = zx::ref_to(*w);
  }
  if (!PlayerWeaponsComponent) {
    PlayerWeapons* weapons =
        control ? control->object().get_component_in_children<PlayerWeapons>() : nullptr;
    if (!weapons) weapons = player->get_component_in_children<PlayerWeapons>();
    if (weapons) PlayerWeaponsComponent = zx::ref_to(*weapons);
  }
}

void AI::start() {
  if (zx::Object* manager = world().find("NPC Manager")) {
    NPCMgrObj = manager->ref();
    if (auto* registry = manager->get_component<NPCRegistry>()) {
      NPCRegistryComponent = zx::ref_to(*registry);
      registry->RegisterNPC(zx::ref_to(*this));
    }
  }
  find_player();
  if (auto* a = object().get_component<zx::NavMeshAgent>()) agent = zx::ref_to(*a);
  // Comes after registration, because LeaveBattle needs NPCRegistryComponent to undo it. A draw of
  // 0.4 against a chance of 0.25 removes the soldier; against 0.5 it stays.
  if (world().random().value() > randomSpawnChance) LeaveBattle();
}

void AI::LeaveBattle() {
  // The registry and the spawner hold living soldiers only, and the wave must not wait for
  // a soldier that never fought; no kill is counted for it.
  if (NPCRegistryComponent) NPCRegistryComponent->UnregisterNPC(zx::ref_to(*this));
  if (spawned && NPCSpawnerComponent) NPCSpawnerComponent->UnregisterSpawnedNPC(zx::ref_to(*this));
  if (EnemyWaveSystem* waves = EnemyWaveSystem::instance.get())
    waves->EnemyLeftBattle(object(), IsSniper);
  // Goes last, since the calls above still pass this soldier and its object along.
  world().destroy(object());
}

// --- sight and hearing ---

FPSRigidBodyWalker* AI::walker() const {
  return FPSWalker.get();
}

zx::Object* AI::lean_object() const {
  const FPSRigidBodyWalker* w = walker();
  return w ? w->leanObj.get() : nullptr;
}

// A quarter of the capsule's height, so 0.5 for a capsule of 2, added to the player's position as
// the aim point. Without a walker or capsule it is 0 and the aim falls on the position itself.
float AI::player_eye_height() const {
  const FPSRigidBodyWalker* w = walker();
  return w && w->capsule ? w->capsule->height() * 0.25f : 0.f;
}

// False while the lean object is the target, so code that means the player in either form also
// asks targets_lean.
bool AI::targets_player() const {
  return target && target == playerObj;
}

bool AI::targets_lean() const {
  const zx::Object* lean = lean_object();
  return target && lean && target.get() == lean;
}

bool AI::target_soldier_enabled() const {
  return TargetAIComponent && TargetAIComponent->enabled();
}

// Leaves its result in fields instead of returning it. It first listens for the player's shots,
// then chooses between his body and his lean object, then casts a ray to the target. An early
// return keeps the later fields at their old values, which is why callers read heardPlayer and
// heardTarget beside targetVisible.
void AI::CanSeeTarget() {
  const float t = now();
  // For one second after SpawnNPC sets spawnTime nothing is perceived and the fields stay as they
  // are.
  if (t - spawnTime < 1.f) return;
  // Drops a soldier that was disabled or a target that left the scene before anything below reads
  // its transform.
  if ((TargetAIComponent && !TargetAIComponent->enabled()) ||
      (target && !target->active_in_scene())) {
    target.reset();
    TargetAIComponent.reset();
    targetVisible = false;
    heardTarget = false;
    return;
  }
  if (!playerObj || !FPSWalker) find_player();

  const glm::vec3 eye = eye_point();
  FPSRigidBodyWalker* w = walker();
  zx::Object* player = playerObj.get();
  zx::Object* lean = lean_object();
  const bool track_player = player && w && w->capsule && (factionNum != 1 || playerAttacked);
  if (track_player) {
    const float quarter = player_eye_height();
    const glm::vec3 chest = player->transform().position() + upVec * quarter;
    const float d = glm::distance(eye, chest);
    if (!heardPlayer && !huntPlayer) {
      WeaponBehavior* weapon = PlayerWeaponsComponent
                                   ? PlayerWeaponsComponent->CurrentWeaponBehaviorComponent.get()
                                   : nullptr;
      // The player is heard when he fired an unsilenced shot within the last two seconds inside
      // listenRange. A soldier busy with another soldier as its target does not listen for him.
      if (t - w->lastDropTime > 2.5f && d < listenRange &&
          (!target || targets_player() || targets_lean()) && weapon) {
        WeaponBehaviorComponent = zx::ref_to(*weapon);
        if (weapon->lastFireTime + 2.f > t && !weapon->silentShots) {
          if (targets_lean()) {
            targetEyeHeight = 0.f;
            pursueTarget = true;
          } else {
            target = player->ref();
            targetEyeHeight = quarter;
          }
          timeout = t + kAlertSeconds;
          heardPlayer = true;
          // Hearing is enough to start an attack, so the ray is left for a later call. heardPlayer
          // is now set, which keeps this branch from running again until AttackTarget clears it.
          return;
        }
      }
    }
    if (huntPlayer) {
      // A hunter is put back on the player's body in each call; the lean switch below starts from
      // there.
      target = player->ref();
      targetEyeHeight = quarter;
    }
    if (d < attackRangeAmt) {
      const float lean_amt = std::abs(w->leanAmt);
      // An alerted soldier aims at the lean object once the player leans by more than 0.1 at over
      // 2 units. The reverse switch below needs a lean under 0.1 or a distance under 2, so a lean
      // of exactly 0.1 changes nothing.
      if (d > 2.f && lean_amt > 0.1f && lean && targets_player() &&
          (attackedTime + kAlertSeconds > t || heardPlayer)) {
        target = lean->ref();
        targetEyeHeight = 0.f;
      }
      if ((d < 2.f || lean_amt < 0.1f) && targets_lean()) {
        target = player->ref();
        targetEyeHeight = quarter;
      }
    }
  }

  const bool soldier_target = target_soldier_enabled() && target;
  if (!targets_player() && !targets_lean() && !soldier_target) {
    targetVisible = false;
    return;
  }
  zx::Transform& tt = target->transform();
  // Follows the target's own up axis, so the aim point tilts with the target.
  targetPos = tt.position() + tt.up() * targetEyeHeight;
  targetDistance = glm::distance(eye, targetPos);
  // At the same spot the division would be by nearly zero, so the soldier's forward direction
  // stands in and no ray is cast.
  targetDirection =
      targetDistance > kSameSpot ? (targetPos - eye) / targetDistance : transform().forward();
  if (targetDistance > attackRangeAmt) {
    sightBlocked = true;
    targetVisible = false;
    return;
  }
  hits.clear();
  // The ray ends at the target's distance, so things behind the target cannot block the view.
  if (auto* physics = world().service<zx::Physics>(); physics && targetDistance > kSameSpot)
    hits = physics->raycast_all(eye, targetDirection, targetDistance, searchMask);
  // Nearest first, whatever order the query hands back: a wall in front always blocks.
  std::sort(hits.begin(), hits.end(), [](const zx::RaycastHit& a, const zx::RaycastHit& b) {
    return a.distance < b.distance;
  });
  sightBlocked = false;

  const bool alerted = timeout > t || attackedTime + kAlertSeconds > t;
  // A dot product under -0.45 means more than about 117 degrees off the soldier's forward
  // direction. A calm soldier does not notice the player there unless he sprints; a recent hit, a
  // running timeout, a heard shot or hunting lifts this limit.
  if (!huntPlayer && !alerted && targets_player() && !heardPlayer && w && !w->sprintActive &&
      glm::dot(targetDirection, transform().forward()) < -0.45f) {
    sightBlocked = true;
    playerIsBehind = true;
    targetVisible = false;
    return;
  }
  playerIsBehind = false;

  // The lean object is part of the player, so hits on his body count as hits on it.
  const zx::Object& target_root = targets_lean() && player ? *player : *target;
  const bool friend_unprovoked = factionNum == 1 && !playerAttacked;
  for (const zx::RaycastHit& hit : hits) {
    // The soldier's own colliders pass both tests below without ending the loop, since the ray
    // starts inside its own body.
    if (!hit.collider) continue;
    const zx::Object& part = hit.collider->object();
    const bool on_target = in_hierarchy(part, target_root);
    if (!on_target && !in_hierarchy(part, object())) {
      sightBlocked = true;
      break;
    }
    // For an unprovoked faction 1 soldier the player is an obstacle even when he is the target, so
    // a ray that reaches his capsule or lean object does not become a sighting.
    if (friend_unprovoked && player && w &&
        ((w->capsule && &part == &w->capsule->object()) || (lean && &part == lean))) {
      sightBlocked = true;
      break;
    }
    if (on_target) {
      attackHit = hit;
      break;
    }
  }

  // No hits at all also counts as a clear view, because only an obstacle sets sightBlocked.
  if (!sightBlocked) {
    pursueTarget = targets_lean();
    // An enemy that sees the player for the first time calls it out, unless a line is
    // already being spoken (a whole wave spotting at once would drown itself).
    if (factionNum != 1 && !called_player_spotted_ && (targets_player() || targets_lean())) {
      // Set even when another line is playing, so a soldier that stayed silent this time does not
      // call out later.
      called_player_spotted_ = true;
      if (!voice_line_playing(world())) say_voice_line(world(), "play_you_spotted");
    }
    targetVisible = true;
    lastVisibleTime = t;
    return;
  }
  // A hidden soldier still gives itself away by firing: its attackTime lies ahead of the clock for
  // two seconds after a shot.
  if (soldier_target && !huntPlayer && TargetAIComponent->attackTime > t &&
      targetDistance < listenRange) {
    timeout = t + kAlertSeconds;
    heardTarget = true;
  }
  targetVisible = false;
}

// --- search, travel and speed ---

void AI::SearchTarget(glm::vec3 /*position*/) {
  if (!attackFinished) return;
  // With nobody left to search for, the alert is ended here, so AttackTarget sees an expired
  // timeout.
  if (!targets_player() && !targets_lean() && !(target_soldier_enabled() && target)) {
    timeout = 0.f;
    damaged = false;
    return;
  }
  // AttackTarget already steers a hunter towards the player in every cycle.
  if (huntPlayer) return;
  speedAmt = runSpeed;
  TravelToPoint(target->transform().position());
}

// The caller sets speedAmt first; this method hands it to the agent and the animation together.
// During a shot it does nothing, so the soldier stays put.
void AI::TravelToPoint(glm::vec3 position) {
  if (!attackFinished) return;
  if (zx::NavMeshAgent* a = agent.get()) {
    // SetSpeed asks the agent whether it has a path, so the destination has to be given before it.
    a->set_destination(position);
    a->resume();
    a->speed = speedAmt;
  }
  SetSpeed(speedAmt);
}

void AI::set_anim_state(int state) {
  if (zx::Animator* anim = AnimatorComponent.get()) anim->set_int("AnimState", state);
}

// Picks animation and step interval from the speed, but only with a path. With walkSpeed 1, a
// speed of 6 runs, 1 walks and 0 stands. It does not change the agent's own speed.
void AI::SetSpeed(float speed) {
  const bool has_path = agent && agent->has_path();
  if (speed > walkSpeed && has_path) {
    set_anim_state(2);
    stepInterval = runStepTime;
  } else if (speed > 0.f && has_path) {
    set_anim_state(1);
    stepInterval = walkStepTime;
  } else {
    // The idle state waits until the shot has ended and attackTime has passed, so stopping to fire
    // does not cut the attack animation.
    if (attackFinished && attackTime < now()) set_anim_state(0);
    stepInterval = -1.f;
  }
}

// The first call raises animInit, the second lowers it, and from then on animInitialized keeps it
// down.
void AI::InitializeAnim() {
  if (animInit || animInitialized) {
    animInit = false;
  } else {
    animInit = true;
    animInitialized = true;
  }
}

// --- waypoints ---

zx::Ref<zx::Object> AI::PickNextWaypoint(zx::Ref<zx::Object> currentWaypoint,
                                         int curWaypointNumber) {
  if (!waypointGroup || waypointGroup->wayPoints.empty()) return currentWaypoint;
  const int count = static_cast<int>(waypointGroup->wayPoints.size());
  // The number counts from 0, unlike firstWaypoint. Patrol passes the route's size when the
  // waypoint is not in the list, and the clamp turns that into the last one.
  const int n = std::clamp(curWaypointNumber, 0, count - 1);
  int next;
  // The route is walked back and forth, not in a circle: three waypoints give 0, 1, 2, 1, 0, 1.
  // countBackwards carries the direction from one call to the next.
  if (!countBackwards) {
    if (n >= count - 1) {
      countBackwards = true;
      next = n - 1;
    } else {
      next = n + 1;
    }
  } else if (n <= 0) {
    countBackwards = false;
    next = 1;
  } else {
    next = n - 1;
  }
  // A route of one waypoint has nowhere else to go.
  return waypointGroup->wayPoints[std::clamp(next, 0, count - 1)];
}

// --- commands ---

void AI::speak(const zx::ClipRef& clip, float volume) {
  zx::AudioSource* voice = vocalFx.get();
  if (!clip || !voice) return;
  voice->volume = volume;
  voice->pitch = world().random().range(0.94f, 1.f);
  voice->spatial_blend = 1.f;
  voice->play_one_shot(clip);
}

void AI::CommandNPC() {
  if (factionNum != 1 || !followOnUse) return;
  const float t = now();
  auto* audio = world().service<zx::Audio>();
  const float joke_length =
      audio && jokeFx ? static_cast<float>(audio->clips().length(jokeFx)) : 0.f;
  // The stay and follow lines are held back while a joke is playing, but the order itself still
  // takes effect.
  const bool joke_over = !jokeFx || jokePlaying + joke_length < t;

  if (t - commandedTime > kQuickCommand) {
    orderedMove = false;
    // A cancel left set would end the turn started just below before its first step.
    cancelRotate = false;
    commandedTime = t;
    if (attackFinished && !turning && playerObj)
      start_turn(playerObj->transform().position(), 10.f, 2.f, false);
    if (followPlayer) {
      const zx::ClipRef& line = world().random().value() > 0.5f ? stayFx1 : stayFx2;
      if (joke_over) speak(line, vocalVol);
      // A soldier told to stay takes its present place as the post, otherwise StandWatch would
      // walk it back to the old one.
      startPosition = transform().position();
      followPlayer = false;
    } else {
      const zx::ClipRef& line = world().random().value() > 0.5f ? followFx1 : followFx2;
      if (joke_over) speak(line, vocalVol);
      followPlayer = true;
    }
  }

  if (!jokeFx) return;
  // Starts a new series, so its first press passes the time test below.
  if (jokeCount == 0) talkedTime = t;
  if (t - talkedTime < kQuickCommand) {
    talkedTime = t;
    jokeCount += 1;
    // With jokeActivate at 33 the joke comes on the 34th quick press; each press must follow the
    // last within half a second. A slower one falls through to the reset.
    if (jokeCount <= jokeActivate) return;
    const zx::ClipRef& joke = world().random().value() > 0.5f || !jokeFx2 ? jokeFx : jokeFx2;
    speak(joke, vocalVol);
    jokePlaying = t;
  }
  jokeCount = 0;
}

void AI::GoToPosition(glm::vec3 position, bool runToPos) {
  startPosition = position;
  orderedMove = runToPos;
  // Ends a running turn at its next check, so it no longer holds the rotation while the soldier
  // sets off.
  cancelRotate = true;
}

void AI::ChangeFaction(int factionChange) {
  // The old target was chosen under the old faction and might now be on the same side.
  target.reset();
  factionNum = factionChange;
}
