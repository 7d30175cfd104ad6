/*
 * Connects a collider component to the physics service. Enabling registers it and gives it an
 * entry; from then on shape edits only queue that entry, and disabling or destruction hands it
 * back. Bounds and the owning body are worked out from the live transforms on each call.
 */
#include "platform/physics/collider.h"

#include "platform/core/world.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_entries.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/shapes.h"

namespace zx {

bool Bounds::contains(const glm::vec3& p) const {
  return glm::all(glm::greaterThanEqual(p, min)) && glm::all(glm::lessThanEqual(p, max));
}

Collider::~Collider() {
  // Only when the world goes down with everything in it: otherwise on_disable came first.
  if (entry_)
    if (Physics* p = world().service<Physics>()) p->collider_gone(*this, false);
}

void Collider::on_enable() {
  if (Physics* p = world().service<Physics>()) p->collider_enabled(*this);
}

void Collider::on_disable() {
  if (entry_)
    if (Physics* p = world().service<Physics>()) p->collider_gone(*this, true);
}

void Collider::set_trigger(bool trigger) {
  set_shape_field(is_trigger_, trigger);
}

void Collider::shape_changed() {
  // Without an entry there is nothing to update; a later enable reads the current fields.
  if (entry_) entry_->physics->collider_changed(*entry_);
}

Bounds Collider::bounds() const {
  return shape_bounds(shape(), pose_of(transform()));
}

Rigidbody* Collider::attached_rigidbody() const {
  for (const Transform* t = &transform(); t; t = t->parent())
    if (Rigidbody* rb = t->object().get_component<Rigidbody>(); rb && rb->active_and_enabled())
      return rb;
  return nullptr;
}

}  // namespace zx
