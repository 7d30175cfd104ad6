#pragma once

#include "enemies/rustborn/AIBehaviour.h"
#include "enemies/rustborn/PatrolRoute.h"

namespace Rustborn {

// A moving droid's return once it lost the player: back to where it started (by navigation
// mesh when it has an agent, else straight), or round its patrol route for good.
class ReturnMoveController : public AIBehaviour {
  ZX_COMPONENT_NAMED(ReturnMoveController, "Rustborn.ReturnMoveController")
 public:
  enum class Step { Direct, NavMesh, Patrol };
  static constexpr float kPointReached = 0.5f;
  static constexpr float kArrivedSquared = 0.01f;
  static constexpr float kMinStoppingDistance = 0.1f;

  zx::Ref<PatrolRoute> patrolRoute;
  Step onUpdate = Step::Direct;
  int nextPatrolPoint = 0;
  int patrolDirection = 1;

  void on_enable() override;
  void update() override;

 private:
  void NavMeshStep();
  void DirectStep();
  void PatrolStep();
  void Arrive();
  void Steer(glm::vec3 d);
};

}  // namespace Rustborn
