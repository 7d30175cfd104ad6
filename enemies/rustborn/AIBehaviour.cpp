/*
 * Gives the behaviours shared access to the droid's parts and the steps of seeing, firing and
 * giving up. The accessors go through ai() and return null when the AI or the part is absent, so
 * callers must check.
 */
#include "enemies/rustborn/AIBehaviour.h"

#include <glm/geometric.hpp>

#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"

namespace Rustborn {

// Searches on first use and keeps the result. The search starts at the parent, so it also finds an
// AI on a sibling object.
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

float AIBehaviour::PlayerBearing(AISight& sight, glm::vec3& facing) {
  const glm::vec3 h = sight.playerDirectionHorizontal();
  const float dist = glm::length(h);
  // The player right on top of the droid gives no direction.
  if (dist > 1e-6f) facing = h / dist;
  return dist;
}

void AIBehaviour::SeekAndFire(AISight& sight) {
  IWeapon* w = weapon();
  if (!w) return;
  w->Seek(sight.player);
  if (w->IsInRange(sight.player)) w->Fire();
}

// A negative lostTime means no count is running. Lost at 10.0, the player is hunted up to and
// including 13.0; the first later frame resets the count to -1 and hands over.
bool AIBehaviour::LoseTrack(float& lostTime, const glm::vec3& facing) {
  const auto now = static_cast<float>(world().time().time());
  if (lostTime < 0.f) lostTime = now;
  if (now - lostTime <= kGiveUpAfter) return false;
  lostTime = -1.f;
  if (IMovementMotor* m = motor()) m->SetFacingDirection(facing);
  if (AI* brain = ai()) brain->OnLostTrack();
  return true;
}

}  // namespace Rustborn
