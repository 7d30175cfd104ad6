#pragma once

#include <vector>

#include <glm/vec3.hpp>

#include "platform/core/assets.h"
#include "platform/scene/describe.h"

// The air-strike jet: flies across the battlefield and launches one homing missile at every
// living enemy soldier, vehicle and droid.
class air_strike_movement : public zx::Component {
  ZX_COMPONENT(air_strike_movement)
 public:
  static constexpr float kSpeed = 40.f;
  static constexpr float kLifeSeconds = 10.f;
  static constexpr float kLifeWithoutPlayerSeconds = 8.f;

  bool can_move = false;
  zx::Ref<zx::Object> MyDestPos;
  zx::TemplateRef MissileToThrow;
  zx::Ref<zx::Object> MissileSpawnPos;
  glm::vec3 DestPos{0.f};
  bool ThrowMissilesCalled = false;

  void start() override;
  void update() override;
  void on_destroy() override;

  zx::Routine ThrowMissiles();

  // Targets in launch order: soldiers (enemies with a working brain), vehicles, droids.
  static std::vector<zx::Ref<zx::Object>> air_strike_targets(const zx::World& world);

 private:
  void launch_at(zx::Object& target);
  bool another_jet_flying() const;
};
