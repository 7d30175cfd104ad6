#pragma once

#include <memory>
#include <vector>

#include "enemies/DamageInfo.h"
#include "platform/anim/animator.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/describe.h"

namespace Rustborn {

// A droid's health: takes DamageInfo hits, tells the animator where they came from, flashes
// the droid (every renderer under it, over their own materials) and dies at 0. It keeps itself
// disabled (it needs no frames); only regeneration enables it.
class Health : public zx::Component, public IHealth {
  ZX_COMPONENT_NAMED(Health, "Rustborn.Health")
 public:
  // How long a dead droid's object stays before it is destroyed.
  static constexpr float kRemoveDelay = 5.f;

  float maxHealth = 100.f;
  float health = 100.f;
  float regenerateSpeed = 0.f;
  bool invincible = false;
  bool dead = false;
  bool useMaterial = false;
  bool componentBased = false;
  float lastDamageTime = 0.f;
  zx::Ref<zx::Animator> animator;
  // The flash's colour in "_DamageColor", laid over all the droid's mesh renderers while it
  // flashes; their own materials stay as they are.
  std::shared_ptr<zx::Material> material;
  float damageUpdateSpeed = 10.f;
  zx::RoutineId materialDamageCoroutine;

  bool Dead() const override { return dead; }
  void SetDead(bool d) override { dead = d; }
  float CurrentHealth() const override { return health; }

  void OnDamage(const DamageInfo& damage) override;
  // Damage routed from a separately damageable part: the part already decided it counts.
  virtual void OnComponentDamage(const DamageInfo& damage);
  virtual void OnDeath() {}
  virtual void OnEnableComponent() {}

  void awake() override;
  void on_enable() override;

 protected:
  template <class H>
  static void describe_health(zx::Describe<H>& d) {
    d.template field<float>("maxHealth", &Health::maxHealth)
        .template field<float>("health", &Health::health)
        .template field<float>("regenerateSpeed", &Health::regenerateSpeed)
        .template field<bool>("invincible", &Health::invincible)
        .template field<bool>("dead", &Health::dead)
        .template field<bool>("useMaterial", &Health::useMaterial)
        .template field<float>("damageUpdateSpeed", &Health::damageUpdateSpeed);
  }
  // True when the hit should count at all.
  bool Accepts(const DamageInfo& damage) const;
  void ApplyDamage(const DamageInfo& damage);

 private:
  zx::Routine DamageFlash();
  zx::Routine Regenerate();
  // The flash colour onto every renderer of the droid; none once it has faded.
  void ShowFlash(const zx::Color& c);
  bool regenerating_ = false;
  std::vector<zx::Ref<zx::MeshRenderer>> flashed_;
};

}  // namespace Rustborn
