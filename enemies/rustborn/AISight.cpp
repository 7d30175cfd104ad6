/*
 * Works out each frame whether the droid sees or hears the player, and remembers where he was.
 * update() runs Sense(), which finds the player if needed, then tests sight and hearing separately
 * and stores both answers. The direction helpers measure from the same eye point as those tests,
 * but read the player's present place, not the remembered one.
 */
#include "enemies/rustborn/AISight.h"

#include <glm/geometric.hpp>

#include "enemies/rustborn/Sight.h"
#include "platform/core/world.h"
#include "platform/physics/physics.h"
#include "player/FPSPlayer.h"
#include "player/PlayerWeapons.h"
#include "player/WeaponBehavior.h"

namespace Rustborn {

void AISight::describe(zx::Describe<AISight>& d) {
  d.field("sight", &AISight::sight)
      .field("FOV", &AISight::FOV)
      .field("rangeMax", &AISight::rangeMax)
      .field("rangeMin", &AISight::rangeMin)
      .field("hearingRange", &AISight::hearingRange)
      .field("hearingTime", &AISight::hearingTime)
      .field("player", &AISight::player)
      .field("playerCollider", &AISight::playerCollider)
      .field("playerRigidbody", &AISight::playerRigidbody)
      .field("playerHealth", &AISight::playerHealth)
      .op("Sense", &AISight::Sense);
}

void AISight::start() {
  FindPlayer();
}

void AISight::update() {
  Sense();
}

// Fills in just the references that are still empty, so assigned ones stay. The FPSPlayer instance
// is preferred over an object with the tag.
void AISight::FindPlayer() {
  if (!player) {
    if (FPSPlayer::instance)
      player = FPSPlayer::instance->object().ref();
    else if (zx::Object* tagged = world().find_with_tag("Player"))
      player = tagged->ref();
  }
  zx::Object* p = player.get();
  if (!p) return;
  if (!playerCollider)
    if (auto* c = p->get_component<zx::Collider>()) playerCollider = zx::ref_to(*c);
  if (!playerRigidbody) {
    zx::Rigidbody* body = p->get_component<zx::Rigidbody>();
    // The body may sit on another object than the player's root, so the collider is asked for the
    // one it belongs to.
    if (!body && playerCollider) body = playerCollider->attached_rigidbody();
    if (body) playerRigidbody = zx::ref_to(*body);
  }
  if (!playerHealth)
    if (auto* h = p->get_component<FPSPlayer>()) playerHealth = zx::ref_to(*h);
}

void AISight::Sense() {
  // A player who comes into the scene after the droid is picked up when he arrives.
  if (!player) FindPlayer();
  const zx::Object* p = player.get();
  playerVisible = p && Sees(*p);
  playerHeard = p && Hears(*p);
  // With no player both flags are already false, and the remembered positions stay as they were.
  if (!p) return;
  const glm::vec3 at = p->transform().position();
  if (playerVisible) lastTargetPosition = at;
  if (playerVisible || playerHeard) targetPosition = at;
}

const zx::Transform& AISight::SightTransform() const {
  return sight ? sight->transform() : transform();
}

glm::vec3 AISight::SightPoint() const {
  return SightTransform().position();
}

// The cheaper cone and range test comes first; the ray is cast only for a player who passes it.
bool AISight::Sees(const zx::Object& target) const {
  const zx::Bounds bounds = playerCollider ? playerCollider->bounds() : TargetBounds(target);
  if (!IsVisible(SightTransform(), bounds, FOV, rangeMin, rangeMax)) return false;

  auto* physics = world().service<zx::Physics>();
  if (!physics) return false;
  const glm::vec3 from = SightPoint();
  // The ray goes to the player's position, while the cone test above used his bounds.
  const glm::vec3 toPlayer = target.transform().position() - from;
  const float distance = glm::length(toPlayer);
  // Triggers (activation spheres, pick-ups) do not block the view.
  const auto hits = physics->raycast_all(from, toPlayer, distance, zx::LayerMask::everything(),
                                         zx::QueryTriggers::Ignore);
  // The first hit is taken as the nearest and has to be on the player object itself; a hit on one
  // of his child objects does not count. No hit at all means not seen.
  return !hits.empty() && &hits.front().collider->object() == &target;
}

// The weapon in hand comes first; the reference held by FPSPlayer is the fallback.
WeaponBehavior* AISight::PlayerWeapon() const {
  if (!playerHealth) return nullptr;
  if (playerHealth->PlayerWeaponsComponent)
    if (WeaponBehavior* current =
            playerHealth->PlayerWeaponsComponent->CurrentWeaponBehaviorComponent.get())
      return current;
  return playerHealth->WeaponBehaviorComponent.get();
}

bool AISight::Hears(const zx::Object& target) const {
  if (glm::length(target.transform().position() - SightPoint()) > hearingRange) return false;
  const WeaponBehavior* weapon = PlayerWeapon();
  if (!weapon || weapon->silentShots) return false;
  const double sinceShot = world().time().time() - weapon->lastFireTime;
  // With hearingTime 1, a shot fired at 12.0 is heard up to 13.0. A fire time ahead of the clock
  // is rejected.
  return sinceShot >= 0.0 && sinceShot <= hearingTime;
}

glm::vec3 AISight::playerDirection() const {
  if (playerCollider) return playerCollider->bounds().center() - SightPoint();
  if (player) return player->transform().position() - SightPoint();
  return glm::vec3(0.f);
}

glm::vec3 AISight::playerDirectionHorizontal() const {
  glm::vec3 d = playerDirection();
  d.y = 0.f;
  return d;
}

glm::vec3 AISight::playerVelocity() const {
  return playerRigidbody ? playerRigidbody->velocity() : glm::vec3(0.f);
}

// Only the horizontal part is shortened; the height difference stays. For a player at (3, -2, 4)
// from the eye the horizontal distance is 5, so an offset of 1 gives (2.4, -2, 3.2). An offset
// beyond that distance points back past the eye.
glm::vec3 AISight::GetPlayerNearestDirection(float offsetFromTarget) const {
  const glm::vec3 d = playerDirection();
  const glm::vec3 h = playerDirectionHorizontal();
  const float length = glm::length(h);
  // Straight above or below the eye there is no horizontal way to stop short.
  if (length < 1e-6f) return d;
  return d - h / length * offsetFromTarget;
}

}  // namespace Rustborn
