/*
 * Each time it is enabled, the behaviour picks one of three ways back, and every update then runs
 * that way's step once the brain is ready. The navigation mesh way hands the goal to the agent
 * once and afterwards only watches the distance left, while the other two steer the motor anew
 * each frame. Reaching the spawn point switches the droid off and disables the behaviour; the
 * patrol has no such end and keeps the droid active.
 */
#include "enemies/rustborn/ReturnMoveController.h"

#include <algorithm>

#include <glm/geometric.hpp>

namespace Rustborn {

void ReturnMoveController::describe(zx::Describe<ReturnMoveController>& d) {
  describe_behaviour(d);
  d.field("patrolRoute", &ReturnMoveController::patrolRoute)
      .field("nextPatrolPoint", &ReturnMoveController::nextPatrolPoint)
      .field("patrolDirection", &ReturnMoveController::patrolDirection);
}

void ReturnMoveController::on_enable() {
  AI* brain = ai();
  if (brain && brain->SupportsNavMesh()) {
    brain->agent()->set_destination(brain->spawnPos());
    onUpdate = Step::NavMesh;
  } else if (patrolRoute) {
    onUpdate = Step::Patrol;
  } else {
    onUpdate = Step::Direct;
  }
}

void ReturnMoveController::update() {
  AI* brain = ai();
  if (!brain) return;
  if (!brain->IsActive()) brain->Activate(true);
  if (!brain->IsReady()) return;
  switch (onUpdate) {
    case Step::NavMesh:
      NavMeshStep();
      break;
    case Step::Direct:
      DirectStep();
      break;
    case Step::Patrol:
      PatrolStep();
      break;
  }
}

void ReturnMoveController::Arrive() {
  if (AI* brain = ai()) brain->Activate(false);
  set_enabled(false);
}

void ReturnMoveController::NavMeshStep() {
  zx::NavMeshAgent* agent = ai()->agent();
  if (!agent) return;
  // A path still being worked out reports no distance yet; an agent that stops right on its
  // goal may never come below a stopping distance of 0.
  if (agent->path_pending()) return;
  if (agent->remaining_distance() < std::max(agent->stopping_distance, kMinStoppingDistance))
    Arrive();
}

void ReturnMoveController::Steer(glm::vec3 d) {
  // Only vectors longer than 1 are shortened, so the direction shrinks over the last stretch: a
  // goal 5 away gives length 1, one 0.4 away gives 0.4.
  if (glm::dot(d, d) > 1.f) d = glm::normalize(d);
  if (IMovementMotor* m = motor()) {
    m->SetMovementDirection(d);
    m->SetFacingDirection(d);
  }
}

void ReturnMoveController::DirectStep() {
  const zx::Object* body = character();
  if (!body) return;
  glm::vec3 d = ai()->spawnPos() - body->transform().position();
  d.y = 0.f;
  // The limit is a squared length, so 0.01 means within 0.1 of the spawn point, height ignored.
  // The motor is zeroed first because no later update of this behaviour would replace the last
  // direction.
  if (glm::dot(d, d) < kArrivedSquared) {
    if (IMovementMotor* m = motor()) {
      m->SetMovementDirection(glm::vec3(0.f));
      m->SetFacingDirection(glm::vec3(0.f));
    }
    Arrive();
    return;
  }
  Steer(d);
}

void ReturnMoveController::PatrolStep() {
  const zx::Object* body = character();
  if (!body || !patrolRoute || patrolRoute->Count() == 0) return;
  const int count = patrolRoute->Count();
  nextPatrolPoint = std::clamp(nextPatrolPoint, 0, count - 1);
  glm::vec3 d = patrolRoute->GetPoint(nextPatrolPoint) - body->transform().position();
  d.y = 0.f;
  if (glm::length(d) < kPointReached) {
    // With four points and pingPong, passing 3 gives 4, which becomes 2 with direction -1; passing
    // 0 downward gives -1, which becomes 1 with direction 1. Without pingPong the 4 wraps to 0.
    nextPatrolPoint += patrolDirection;
    if (nextPatrolPoint < 0) {
      nextPatrolPoint = 1;
      patrolDirection = 1;
    } else if (nextPatrolPoint >= count) {
      if (patrolRoute->pingPong) {
        nextPatrolPoint = count - 2;
        patrolDirection = -1;
      } else {
        nextPatrolPoint = 0;
      }
    }
    // A route of one point has nowhere else to go.
    nextPatrolPoint = std::clamp(nextPatrolPoint, 0, count - 1);
  }
  Steer(d);
}

}  // namespace Rustborn
