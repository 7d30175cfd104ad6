#pragma once

#include <glm/vec3.hpp>

#include "enemies/rustborn/AI.h"

namespace Rustborn {

// Base of a droid's behaviours: finds the droid's AI among the children of its own parent.
class AIBehaviour : public zx::Component {
 public:
  // How long a ground droid hunts for a player it lost sight of before it goes back.
  static constexpr float kGiveUpAfter = 3.f;

  zx::Ref<AI> _ai;

  AI* ai();
  zx::Object* player();
  zx::Object* character();
  IMovementMotor* motor();
  IWeapon* weapon();

 protected:
  // The see-and-fire step the ground droids share. PlayerBearing turns `facing` to the
  // player on the ground plane (kept while he stands right on top of the droid) and returns
  // his distance; SeekAndFire turns the gun at him and fires in range; LoseTrack counts a
  // frame out of sight in `lostTime` and, once kGiveUpAfter has passed, faces `facing`, hands
  // over to the return behaviour and returns true.
  float PlayerBearing(AISight& sight, glm::vec3& facing);
  void SeekAndFire(AISight& sight);
  bool LoseTrack(float& lostTime, const glm::vec3& facing);

  template <class B>
  static void describe_behaviour(zx::Describe<B>& d) {
    d.template field<zx::Ref<AI>>("_ai", &AIBehaviour::_ai);
  }
};

}  // namespace Rustborn
