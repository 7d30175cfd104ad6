#pragma once

#include <optional>

#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/scene/describe.h"

// A simple bullet of a drone or robot gun: flies straight, hurts the player it touches,
// leaves a hole in walls, passes through vehicles and other drone bullets, and switches
// itself off after 5 s.
class DroneBullet : public zx::Component {
  ZX_COMPONENT(DroneBullet)
 public:
  static constexpr float kLifetime = 5.f;
  static constexpr int kPlayerLayer = 11;
  static constexpr int kLeanLayer = 20;
  static constexpr float kDecalLift = 0.025f;
  static constexpr float kRayBack = 0.25f;

  float speed = 5.f;
  float damage = 5.f;
  int objectPoolIndex = 0;

  void on_enable() override;
  void on_disable() override;
  void update() override;
  void on_trigger_enter(zx::Collider& other) override;

  void deactive();

 private:
  void BulletHole();
  void ImpactEffects();
  std::optional<zx::RaycastHit> CastAhead() const;
};
