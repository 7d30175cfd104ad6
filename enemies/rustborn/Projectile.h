#pragma once

#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/core/assets.h"
#include "platform/core/math.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/scene/describe.h"

namespace Rustborn {

// A pooled droid projectile: flies straight from its enabling, explodes on the first solid
// collider within `radius` (past its first unit of flight) or when its time or distance runs
// out, then switches itself off for the weapon to launch again.
class Projectile : public zx::Component {
  ZX_COMPONENT_NAMED(Projectile, "Rustborn.Projectile")
 public:
  static constexpr float kFreeFlight = 1.f;
  static constexpr int kPlayerDamageMin = 10;
  static constexpr int kPlayerDamageMax = 19;
  // An explosion effect that never ends must not keep its projectile from the pool.
  static constexpr float kMaxExplosionTime = 5.f;

  float speed = 10.f;
  float lifeTime = 0.5f;
  float dist = 10000.f;
  float damageAmount = 5.f;
  float forceAmount = 5.f;
  float radius = 1.f;
  zx::LayerMask ignoreLayers{0u};
  zx::TemplateRef explosionPrefab;
  zx::Ref<zx::Object> particleEffect;

  float spawnTime = 0.f;
  float lifeDistance = 0.f;
  bool collided = false;
  zx::Ref<zx::Collider> hit;
  zx::Ref<zx::AudioSource> PlayFireImpact;
  zx::Ref<zx::MeshRenderer> rn;

  void on_enable() override;
  void update() override;

 protected:
  template <class P>
  static void describe_projectile(zx::Describe<P>& d) {
    d.template field<float>("speed", &Projectile::speed)
        .template field<float>("lifeTime", &Projectile::lifeTime)
        .template field<float>("dist", &Projectile::dist)
        .template field<float>("damageAmount", &Projectile::damageAmount)
        .template field<float>("forceAmount", &Projectile::forceAmount)
        .template field<float>("radius", &Projectile::radius)
        .template field<zx::LayerMask>("ignoreLayers", &Projectile::ignoreLayers)
        .template field<zx::TemplateRef>("explosionPrefab", &Projectile::explosionPrefab)
        .template field<zx::Ref<zx::Object>>("particleEffect", &Projectile::particleEffect);
  }
  virtual void OnEnableProjectile();
  virtual void Move();
  void MoveStraight();

 private:
  void CollisionTest();
  zx::LayerMask HitLayers() const { return zx::LayerMask{~ignoreLayers.bits}; }
  zx::Routine Explode();
  std::vector<zx::ParticleSystem*> Particles() const;
};

}  // namespace Rustborn
