/*
 * Puts a droid to sleep and wakes it by swapping which of the two objects is the parent.
 * Deactivate() hangs the inactive droid under the activator, which stays active to watch for the
 * player; Activate() reverses this. Holds() reads the current state from the hierarchy, so no
 * separate flag can fall out of step with it.
 */
#include "enemies/rustborn/AIActivator.h"

#include "enemies/DamageInfo.h"
#include "platform/core/world.h"
#include "platform/physics/physics.h"

namespace Rustborn {

void AIActivator::describe(zx::Describe<AIActivator>& d) {
  d.field("targetCharacter", &AIActivator::targetCharacter)
      .field("sphereCollider", &AIActivator::sphereCollider)
      .field("activeRadius", &AIActivator::activeRadius)
      .op("Activate", &AIActivator::Activate)
      .op("Deactivate", &AIActivator::Deactivate);
}

void AIActivator::on_enable() {
  if (!targetCharacter)
    if (zx::Transform* parent = transform().parent()) targetCharacter = parent->object().ref();
  if (!sphereCollider)
    if (auto* s = object().get_component<zx::SphereCollider>()) sphereCollider = zx::ref_to(*s);
  // The radius is read just once because Activate() enlarges the collider. Reading it again on a
  // later enable would let it creep: 10, 11, 12.1.
  if (!radiusSet_ && sphereCollider) {
    activeRadius = sphereCollider->radius();
    radiusSet_ = true;
  }
  // A player who is already inside keeps the droid awake. With no physics service or sphere the
  // answer is no, and the droid sleeps.
  if (!PlayerInside()) Deactivate();
}

bool AIActivator::PlayerInside() const {
  auto* physics = world().service<zx::Physics>();
  if (!physics || !sphereCollider) return false;
  const glm::vec3 centre = transform().transform_point(sphereCollider->center());
  for (zx::Collider* c : physics->overlap_sphere(centre, sphereCollider->radius()))
    if (c->object().compare_tag("Player")) return true;
  return false;
}

bool AIActivator::Holds() const {
  const zx::Object* droid = targetCharacter.get();
  const zx::Transform* parent = droid ? droid->transform().parent() : nullptr;
  return parent && &parent->object() == &object();
}

// A droid that is gone counts as dead; one without a health interface counts as alive.
bool AIActivator::TargetDead() const {
  const zx::Object* droid = targetCharacter.get();
  if (!droid) return true;
  const auto health = droid->get_interface<IHealth>();
  return health && health->Dead();
}

void AIActivator::on_trigger_enter(zx::Collider& other) {
  if (other.object().compare_tag("Player") && Holds()) Activate();
}

void AIActivator::on_trigger_exit(zx::Collider& other) {
  if (other.object().compare_tag("Player")) Deactivate();
}

void AIActivator::Deactivate() {
  zx::Object* droid = targetCharacter.get();
  // Holding it already: moving it again would lose the droid's place in the scene.
  if (!droid || Holds()) return;
  // The activator must leave the droid first. Still its child, it could not become the droid's
  // parent and would be switched off along with it.
  transform().set_parent(droid->transform().parent());
  droid->transform().set_parent(&transform());
  droid->set_active(false);
  if (sphereCollider) sphereCollider->set_radius(activeRadius);
}

void AIActivator::Activate() {
  zx::Object* droid = targetCharacter.get();
  // A wreck has taken a dead droid's place; it must not come back.
  if (!droid || !Holds() || TargetDead()) return;
  // The droid moves out to the activator's parent before the activator goes back under it, which
  // avoids a parent cycle.
  droid->transform().set_parent(transform().parent());
  droid->set_active(true);
  transform().set_parent(&droid->transform());
  if (sphereCollider) sphereCollider->set_radius(activeRadius * kAwakeRadiusFactor);
}

}  // namespace Rustborn
