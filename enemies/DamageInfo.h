#pragma once

#include <glm/vec3.hpp>

// How a droid's health model is hurt.
enum class DamageType { None = 0, Melee = 1, Bullet = 2, Laser = 3, Explosion = 4 };

struct DamageInfo {
  float amount = 0.f;
  DamageType type = DamageType::Bullet;
  glm::vec3 point{0.f};
  glm::vec3 direction{0.f};

  explicit DamageInfo(float a = 0.f, DamageType t = DamageType::Bullet) : amount(a), type(t) {}
};

// Anything a droid weapon can hurt.
class IHealth {
 public:
  virtual ~IHealth() = default;
  virtual void OnDamage(const DamageInfo& info) = 0;
  virtual float CurrentHealth() const = 0;
};
