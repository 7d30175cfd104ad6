/*
 * Holds the gun's settings, its firing state and the references it works with. Fire is the
 * rate-limited way in and calls FireOneShot when a shot is due. FireOneShot called directly shoots
 * without a look at the rate, the clip or a reload.
 */
#pragma once

#include <vector>

#include <glm/vec3.hpp>

#include "platform/audio/audio_source.h"
#include "platform/core/assets.h"
#include "platform/physics/physics.h"
#include "platform/scene/describe.h"

class AI;

// A soldier's gun.
class NPCAttack : public zx::Component {
  ZX_COMPONENT(NPCAttack)
 public:
  // Closer than this the soldier cannot miss.
  static constexpr float kPointBlank = 2.5f;

  float range = 100.f;
  float inaccuracy = 0.5f;
  // Seconds from one shot to the next at least; shooting stays set for that long.
  float fireRate = 0.2f;
  float damage = 5.f;
  float damageAmt = 0.f;
  float force = 2.f;
  bool isMeleeAttack = false;
  bool shooting = false;
  bool reloading = false;
  bool doneShooting = true;
  // Far enough back that a Fire at time 0 shoots at once: 0 - (-16) is well above 0.2.
  float shootStartTime = -16.f;
  int shotsFired = 0;
  zx::ClipRef firesnd;
  float fireFxRandPitch = 0.86f;
  zx::Ref<zx::AudioSource> aSource;
  zx::Ref<zx::Object> muzzleFlash;
  float muzzleFlashTime = 0.05f;  // seconds the flash shows per shot
  // Shots per clip (0: never reloads) and seconds to reload.
  int bulletsPerClip = 30;
  float reloadTime = 2.f;
  int bulletsLeft = 30;
  zx::Ref<AI> AIComponent;

  void awake() override;

  void Fire();
  void FireOneShot();

 private:
  glm::vec3 aim_point(const AI& ai, const glm::vec3& eye);
  bool is_own(const zx::Object& o) const;
  const zx::RaycastHit* first_hit(std::vector<zx::RaycastHit>& hits) const;
  void deliver(const zx::RaycastHit& hit, const glm::vec3& eye, const glm::vec3& dir);
  void play_shot_effects();
  zx::Routine Reload();
  zx::Routine FlashMuzzle();
};
