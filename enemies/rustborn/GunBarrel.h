#pragma once

#include <glm/vec3.hpp>

#include "platform/audio/audio_source.h"
#include "platform/core/random.h"
#include "platform/render/particle_system.h"
#include "platform/scene/describe.h"

namespace Rustborn {

class GatlingWeapon;

// One barrel of a gatling: each shot is a ray along the barrel, spread by the weapon's offset.
class GunBarrel : public zx::Component {
  ZX_COMPONENT_NAMED(GunBarrel, "Rustborn.GunBarrel")
 public:
  zx::Ref<zx::ParticleSystem> muzzleEffect;
  zx::Ref<zx::AudioSource> shotSource;
  zx::ClipRef shotClip;

  // Fires one shot for `weapon`; true when it hit something. The weapon's own droid is never
  // hit, and triggers count only when they carry something that can be hurt.
  bool Shoot(const GatlingWeapon& weapon);
};

// A unit vector in a uniformly random direction.
glm::vec3 RandomUnitVector(zx::Random& random);

}  // namespace Rustborn
