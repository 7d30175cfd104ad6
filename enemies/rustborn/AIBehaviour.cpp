#include "enemies/rustborn/AIBehaviour.h"

#include "platform/core/object.h"
#include "platform/core/transform.h"

namespace Rustborn {

AI* AIBehaviour::ai() {
  if (!_ai) {
    zx::Transform* parent = transform().parent();
    zx::Object& from = parent ? parent->object() : object();
    if (AI* found = from.get_component_in_children<AI>(true)) _ai = zx::ref_to(*found);
  }
  return _ai.get();
}

zx::Object* AIBehaviour::player() {
  AI* a = ai();
  return a && a->sight() ? a->sight()->player.get() : nullptr;
}

zx::Object* AIBehaviour::character() {
  AI* a = ai();
  return a ? a->character() : nullptr;
}

IMovementMotor* AIBehaviour::motor() {
  AI* a = ai();
  return a ? a->motor() : nullptr;
}

IWeapon* AIBehaviour::weapon() {
  AI* a = ai();
  return a ? a->weapon() : nullptr;
}

}  // namespace Rustborn
