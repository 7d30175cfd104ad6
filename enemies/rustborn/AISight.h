#pragma once

#include <glm/vec3.hpp>

#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/describe.h"

class FPSPlayer;
class WeaponBehavior;

namespace Rustborn {

// A droid's eyes and ears. Senses the player once a frame: seen when the player's collider
// passes the cone test from `sight` and nothing stands between; heard when the player fired
// an unsilenced weapon within `hearingTime` seconds while within `hearingRange`.
class AISight : public zx::Component {
  ZX_COMPONENT_NAMED(AISight, "Rustborn.AISight")
 public:
  zx::Ref<zx::Object> sight;  // the eye; the droid's own transform when unset
  float FOV = 120.f;          // degrees, the whole cone
  float rangeMax = 20.f;
  float rangeMin = 0.f;
  float hearingRange = 15.f;
  float hearingTime = 1.f;  // seconds a shot stays audible after it was fired

  // The player and his parts, found at start (and again while no player is found).
  zx::Ref<zx::Object> player;
  zx::Ref<zx::Collider> playerCollider;
  zx::Ref<zx::Rigidbody> playerRigidbody;
  zx::Ref<FPSPlayer> playerHealth;

  bool playerVisible = false;
  bool playerHeard = false;
  // Where the player was at the last sensing that saw or heard him, and at the last one that
  // saw him: a heard shot tells where he is, not that he can be shot at.
  glm::vec3 targetPosition{0.f};
  glm::vec3 lastTargetPosition{0.f};

  void start() override;
  void update() override;

  // Senses now; the AI may call it when it needs this frame's answer before update ran.
  void Sense();
  bool CanSeePlayer() const { return playerVisible; }
  bool CanHearPlayer() const { return playerHeard; }

  // The eye's position.
  glm::vec3 SightPoint() const;
  // From the eye to the centre of the player's collider (his position when he has none).
  glm::vec3 playerDirection() const;
  glm::vec3 playerDirectionHorizontal() const;
  glm::vec3 playerVelocity() const;
  // From the eye to a point `offsetFromTarget` short of the player, measured horizontally.
  glm::vec3 GetPlayerNearestDirection(float offsetFromTarget) const;

 private:
  const zx::Transform& SightTransform() const;
  void FindPlayer();
  bool Sees(const zx::Object& target) const;
  bool Hears(const zx::Object& target) const;
  WeaponBehavior* PlayerWeapon() const;
};

}  // namespace Rustborn
