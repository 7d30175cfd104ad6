#pragma once

#include "enemies/rustborn/AI.h"

namespace Rustborn {

// Base of a droid's behaviours: finds the droid's AI among the children of its own parent.
class AIBehaviour : public zx::Component {
 public:
  zx::Ref<AI> _ai;

  AI* ai();
  zx::Object* player();
  zx::Object* character();
  IMovementMotor* motor();
  IWeapon* weapon();

 protected:
  template <class B>
  static void describe_behaviour(zx::Describe<B>& d) {
    d.template field<zx::Ref<AI>>("_ai", &AIBehaviour::_ai);
  }
};

}  // namespace Rustborn
