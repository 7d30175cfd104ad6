#pragma once

#include <glm/vec3.hpp>

#include "platform/core/object.h"
#include "platform/core/ref.h"

// How a droid's health model is hurt.
enum class DamageType { None = 0, Melee = 1, Bullet = 2, Laser = 3, Explosion = 4 };

// Where a ray or contact touched a surface, as the damage record keeps it.
struct DamageHit {
  glm::vec3 point{0.f};
  glm::vec3 normal{0.f, 0.f, 1.f};
};

// One hit on a droid's health.
struct DamageInfo {
  DamageType type = DamageType::None;
  float amount = 0.f;
  glm::vec3 point{0.f};
  glm::vec3 normal{0.f, 0.f, 1.f};      // world forward unless a hit says otherwise
  glm::vec3 direction{0.f, -1.f, 0.f};  // world down unless the attack says otherwise
  zx::Ref<zx::Object> instigator;

  explicit DamageInfo(float a) : amount(a) {}
  DamageInfo(DamageType t, float a) : type(t), amount(a) {}
  DamageInfo(DamageType t, float a, glm::vec3 fromDirection)
      : type(t), amount(a), direction(fromDirection) {}
  DamageInfo(DamageType t, float a, glm::vec3 fromDirection, const DamageHit& hit)
      : type(t), amount(a), point(hit.point), normal(hit.normal), direction(fromDirection) {}
  DamageInfo(DamageType t, float a, glm::vec3 fromDirection, const DamageHit& hit,
             zx::Ref<zx::Object> attacker)
      : type(t),
        amount(a),
        point(hit.point),
        normal(hit.normal),
        direction(fromDirection),
        instigator(std::move(attacker)) {}
  // The player's weapons name the amount first.
  DamageInfo(float a, DamageType t) : type(t), amount(a) {}
};

// Anything a droid weapon or an explosion can hurt.
class IHealth {
 public:
  virtual ~IHealth() = default;
  virtual bool Dead() const = 0;
  virtual void SetDead(bool dead) = 0;
  virtual void OnDamage(const DamageInfo& info) = 0;
  virtual float CurrentHealth() const = 0;
};
