#pragma once

#include <glm/vec3.hpp>

namespace Rustborn {

// What a droid's controllers tell its motor. The movement direction is in world space and its
// length is the fraction of full speed; the facing direction is where the droid turns to look
// (zero: along the movement).
class IMovementMotor {
 public:
  virtual ~IMovementMotor() = default;
  virtual glm::vec3 GetMovementDirection() const = 0;
  virtual void SetMovementDirection(const glm::vec3& direction) = 0;
  virtual glm::vec3 GetMovementTarget() const = 0;
  virtual void SetMovementTarget(const glm::vec3& target) = 0;
  virtual glm::vec3 GetFacingDirection() const = 0;
  virtual void SetFacingDirection(const glm::vec3& direction) = 0;
};

}  // namespace Rustborn
