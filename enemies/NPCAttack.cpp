/*
 * Fires single ray shots at the AI's last visible target position. Fire is meant to be called
 * repeatedly: it keeps the rate and the clip count and calls FireOneShot when a shot is due.
 * FireOneShot rolls the damage, plays the effects, casts the ray and passes the nearest blocking
 * hit to deliver, which picks the victim by layer. damageAmt carries the roll from one to the
 * other, while shooting, doneShooting and reloading hold the state between calls.
 */
#include "enemies/NPCAttack.h"

#include <algorithm>

#include "enemies/AI.h"
#include "enemies/CharacterDamage.h"
#include "enemies/DroidHealth.h"
#include "enemies/EnemyVehicleHealth.h"
#include "enemies/LeanColliderDamage.h"
#include "enemies/LocationDamage.h"
#include "enemies/NPCRegistry.h"
#include "platform/physics/collider.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/WeaponEffects.h"

namespace {
constexpr int kPlayerLayer = 11;
constexpr int kSoldierLayer = 13;
constexpr int kLeanLayer = 20;
}  // namespace

void NPCAttack::describe(zx::Describe<NPCAttack>& d) {
  d.field("range", &NPCAttack::range)
      .field("inaccuracy", &NPCAttack::inaccuracy)
      .field("fireRate", &NPCAttack::fireRate)
      .field("damage", &NPCAttack::damage)
      .field("damageAmt", &NPCAttack::damageAmt)
      .field("force", &NPCAttack::force)
      .field("isMeleeAttack", &NPCAttack::isMeleeAttack)
      .field("shooting", &NPCAttack::shooting)
      .field("reloading", &NPCAttack::reloading)
      .field("doneShooting", &NPCAttack::doneShooting)
      .field("shootStartTime", &NPCAttack::shootStartTime)
      .field("shotsFired", &NPCAttack::shotsFired)
      .field("firesnd", &NPCAttack::firesnd)
      .field("fireFxRandPitch", &NPCAttack::fireFxRandPitch)
      .field("aSource", &NPCAttack::aSource)
      .field("muzzleFlash", &NPCAttack::muzzleFlash)
      .field("muzzleFlashTime", &NPCAttack::muzzleFlashTime)
      .field("bulletsPerClip", &NPCAttack::bulletsPerClip)
      .field("reloadTime", &NPCAttack::reloadTime)
      .field("bulletsLeft", &NPCAttack::bulletsLeft)
      .field("AIComponent", &NPCAttack::AIComponent)
      .op("Fire", &NPCAttack::Fire);
}

void NPCAttack::awake() {
  if (!AIComponent)
    if (AI* ai = object().get_component<AI>()) AIComponent = zx::ref_to(*ai);
}

void NPCAttack::Fire() {
  if (reloading) return;
  const float now = static_cast<float>(world().time().time());
  // A shot ends on a later call than it began, and that call does not fire. With a rate of 0.2 and
  // a shot at 10.0, a call at 10.1 does nothing, one at 10.25 clears the flag and the next one
  // fires.
  if (shooting) {
    if (now - shootStartTime > fireRate) {
      shooting = false;
      doneShooting = true;
    }
    return;
  }
  if (now - shootStartTime < fireRate) return;
  FireOneShot();
  shootStartTime = now;
  shooting = true;
  doneShooting = false;
  // With a clip size of 0 the test stops before the decrement, so the count stays put and no
  // reload starts.
  if (bulletsPerClip > 0 && --bulletsLeft <= 0) start_routine(Reload());
}

zx::Routine NPCAttack::Reload() {
  // Set before the wait, so Fire returns early until the clip is full again.
  reloading = true;
  co_await zx::wait_seconds(reloadTime);
  bulletsLeft = bulletsPerClip;
  reloading = false;
}

glm::vec3 NPCAttack::aim_point(const AI& ai, const glm::vec3& eye) {
  glm::vec3 aim = ai.lastVisibleTargetPosition;
  zx::Random& rnd = world().random();
  if (glm::distance(aim, eye) > kPointBlank) {
    // One draw a statement, so that every compiler draws in the same order (last axis first).
    const float z = rnd.range(-inaccuracy, inaccuracy);
    const float y = rnd.range(-inaccuracy, inaccuracy);
    const float x = rnd.range(-inaccuracy, inaccuracy);
    aim += glm::vec3(x, y, z);
  }
  zx::Object* player = NPCRegistry::player_object();
  // A standing player's point is raised by targetEyeHeight; for a crouched or prone one it stays
  // as recorded. The point NPCRegistry sets for a soldier already includes the eye height.
  if (player && ai.target.get() == player) {
    const FPSRigidBodyWalker* w = FPSPlayer::instance->FPSWalkerComponent.get();
    if (!w || (!w->crouched && !w->prone)) aim += player->transform().up() * ai.targetEyeHeight;
  }
  return aim;
}

bool NPCAttack::is_own(const zx::Object& o) const {
  const zx::Object& root = AIComponent ? AIComponent->object() : object();
  return o.transform().is_child_of(root.transform());
}

// Sorts hits in place and returns a pointer into it, so the vector must outlive the result
// unchanged. With the shooter's own arm at 0.3, a plain trigger at 4 and a wall at 9, the wall is
// returned.
const zx::RaycastHit* NPCAttack::first_hit(std::vector<zx::RaycastHit>& hits) const {
  std::sort(hits.begin(), hits.end(), [](const zx::RaycastHit& a, const zx::RaycastHit& b) {
    return a.distance < b.distance;
  });
  for (const zx::RaycastHit& h : hits) {
    if (!h.collider || is_own(h.collider->object())) continue;
    // Trigger volumes do not stop bullets; the player's lean collider is the one that does.
    if (h.collider->is_trigger() && !h.collider->object().get_component<LeanColliderDamage>())
      continue;
    return &h;
  }
  return nullptr;
}

void NPCAttack::FireOneShot() {
  AI* ai = AIComponent.get();
  auto* physics = world().service<zx::Physics>();
  if (!ai) return;
  const glm::vec3 eye = ai->transform().position() + ai->upVec * ai->eyeHeight;
  const glm::vec3 to = aim_point(*ai, eye) - eye;
  // The ray stops at the aim point or at range, whichever is nearer, so what stands behind the aim
  // point is not hit.
  const float length = std::min(glm::length(to), range);
  // A base damage of 5 gives a roll between 5 and 10.
  damageAmt = world().random().range(damage, 2.f * damage);
  play_shot_effects();
  // The effects have played by now even if no ray is cast. A direction of zero length could not be
  // normalized.
  if (!physics || length < 1e-4f) return;
  const glm::vec3 dir = glm::normalize(to);
  // Triggers are asked for so that the lean collider can be hit; first_hit drops the others.
  std::vector<zx::RaycastHit> hits =
      physics->raycast_all(eye, dir, length, ai->searchMask, zx::QueryTriggers::Collide);
  if (const zx::RaycastHit* hit = first_hit(hits)) deliver(*hit, eye, dir);
}

void NPCAttack::deliver(const zx::RaycastHit& hit, const glm::vec3& eye, const glm::vec3& dir) {
  zx::Object& o = hit.collider->object();
  zx::Ref<zx::Object> me = AIComponent ? AIComponent->object().ref() : object().ref();
  zx::Rigidbody* body = hit.rigidbody();
  switch (o.layer()) {
    case kPlayerLayer: {
      FPSPlayer* player = o.get_component_in_parent<FPSPlayer>();
      if (!player) player = FPSPlayer::instance.get();
      if (player) player->ApplyDamage(damageAmt, me, isMeleeAttack);
      break;
    }
    case kLeanLayer:
      if (auto* lean = o.get_component_in_parent<LeanColliderDamage>())
        lean->ApplyDamage(damageAmt);
      break;
    case kSoldierLayer:
      // The body part comes first so that its multiplier applies. It passes its own damageForce,
      // while the direct route passes this gun's force.
      if (auto* part = o.get_component<LocationDamage>()) {
        part->ApplyDamage(damageAmt, dir, eye, me, false, false);
      } else if (auto* health = o.get_component_in_parent<CharacterDamage>()) {
        zx::Ref<zx::Rigidbody> hit_body = body ? zx::ref_to(*body) : zx::Ref<zx::Rigidbody>();
        health->ApplyDamage(damageAmt, dir, eye, me, false, false, hit_body, force);
      }
      break;
    default:
      if (WeaponEffects::instance) WeaponEffects::instance->ImpactEffects(o, hit.point, hit.normal);
      if (auto* vehicle = o.get_component_in_parent<EnemyVehicleHealth>())
        vehicle->ApplyDamage(damageAmt);
      else if (auto* droid = o.get_component_in_parent<DroidHealth>())
        droid->OnDamage(DamageInfo(damageAmt));
      break;
  }
  if (body && !body->is_kinematic())
    body->add_force_at_position(dir * force, hit.point, zx::ForceMode::Impulse);
}

void NPCAttack::play_shot_effects() {
  if (aSource && firesnd) {
    aSource->pitch = world().random().range(fireFxRandPitch, 1.f);
    aSource->play_one_shot(firesnd);
  }
  ++shotsFired;
  if (muzzleFlash) start_routine(FlashMuzzle());
}

zx::Routine NPCAttack::FlashMuzzle() {
  muzzleFlash->set_active(true);
  co_await zx::wait_seconds(muzzleFlashTime);
  // The object may have been destroyed during the wait.
  if (muzzleFlash) muzzleFlash->set_active(false);
}
