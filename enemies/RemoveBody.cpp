/*
 * Times a body's removal from the moment the component is enabled, freezing its limbs once and
 * then lowering it each frame until it is destroyed.
 */
#include "enemies/RemoveBody.h"

#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"

void RemoveBody::describe(zx::Describe<RemoveBody>& d) {
  d.field("bodyStayTime", &RemoveBody::bodyStayTime)
      .field("sinkTime", &RemoveBody::sinkTime)
      .field("sinkSpeed", &RemoveBody::sinkSpeed);
}

void RemoveBody::on_enable() {
  enabledAt_ = static_cast<float>(world().time().time());
  sinking_ = false;
}

void RemoveBody::freeze_limbs() {
  // Limbs stop falling and stop touching anything, so the body can slide into the ground.
  for (auto* body : object().get_components_in_children<zx::Rigidbody>(true)) {
    body->set_kinematic(true);
  }
  for (auto* c : object().get_components_in_children<zx::Collider>(true)) c->set_enabled(false);
}

void RemoveBody::update() {
  const float since = static_cast<float>(world().time().time()) - enabledAt_;
  // With the defaults the body sinks from 15 s to 17 s, about 1 metre at 0.5 per second.
  if (since < bodyStayTime) return;
  if (!sinking_) {
    sinking_ = true;
    freeze_limbs();
  }
  // World space, so a tilted body still sinks straight down.
  transform().translate({0.f, -sinkSpeed * world().time().delta_time(), 0.f}, zx::Space::World);
  if (since >= bodyStayTime + sinkTime) world().destroy(object());
}
