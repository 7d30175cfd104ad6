/*
 * Carries a body's settings and pushes into Bullet through its BodyEntry, the physics world's
 * record kept in `entry_`. Enabling registers the component with Physics; disabling or destruction
 * takes it out. A changed field only marks the entry dirty and reports it, without touching Bullet
 * here. Methods that read or push first get the entry from `ready_body`, and those that push pass
 * it through `pushable`, which refuses a body that is not dynamic. Without a service or an entry,
 * reads give a neutral value and pushes do nothing.
 */
#include "platform/physics/rigidbody.h"

#include "platform/core/world.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_entries.h"

namespace zx {

void Rigidbody::describe(Describe<Rigidbody>& d) {
  // Writes go through the setters, so a value set by field name marks a live body dirty just as a
  // call does, and writing the present value changes nothing.
  d.field("mass", &Rigidbody::mass, &Rigidbody::set_mass)
      .field("drag", &Rigidbody::drag, &Rigidbody::set_drag)
      .field("angular_drag", &Rigidbody::angular_drag, &Rigidbody::set_angular_drag)
      .field("use_gravity", &Rigidbody::use_gravity, &Rigidbody::set_use_gravity)
      .field("is_kinematic", &Rigidbody::is_kinematic, &Rigidbody::set_kinematic)
      .field("freeze_rotation_x", &Rigidbody::freeze_rotation_x, &Rigidbody::set_freeze_rotation_x)
      .field("freeze_rotation_y", &Rigidbody::freeze_rotation_y, &Rigidbody::set_freeze_rotation_y)
      .field("freeze_rotation_z", &Rigidbody::freeze_rotation_z, &Rigidbody::set_freeze_rotation_z)
      .field("sleep_linear_speed", &Rigidbody::sleep_linear_speed,
             &Rigidbody::set_sleep_linear_speed)
      .field("sleep_angular_speed", &Rigidbody::sleep_angular_speed,
             &Rigidbody::set_sleep_angular_speed)
      .op("wake_up", &Rigidbody::wake_up);
}

void Rigidbody::fields_changed() {
  if (!entry_) return;
  // Raised before the call, so that `body_changed` already sees the entry as dirty.
  entry_->props_dirty = true;
  entry_->physics->body_changed(*entry_);
}

Physics* Rigidbody::physics() const {
  return world().service<Physics>();
}

Rigidbody::~Rigidbody() {
  // Only while the world goes down with everything in it: otherwise on_disable came first.
  if (entry_)
    if (Physics* p = physics()) p->body_gone(*this, false);
}

void Rigidbody::on_enable() {
  if (Physics* p = physics()) p->body_enabled(*this);
}

void Rigidbody::on_disable() {
  if (entry_)
    if (Physics* p = physics()) p->body_gone(*this);
}

namespace {

// The Bullet body when it can be pushed: enabled, built and dynamic.
btRigidBody* pushable(BodyEntry* e) {
  if (!e || !e->dynamic()) return nullptr;
  // Bullet does not move a sleeping body, so it must be woken before the push. This also restarts
  // its sleep timer, even if the push turns out to be zero.
  e->rb->activate(true);
  return e->rb.get();
}

// Bullet keeps the inverse: 0.5 gives 2 kg, and 0, its mark for an immovable body, gives 0 instead
// of a division by zero.
float mass_of(const btRigidBody& rb) {
  return rb.getInvMass() > 0.f ? 1.f / rb.getInvMass() : 0.f;
}

}  // namespace

glm::vec3 Rigidbody::velocity() const {
  Physics* p = physics();
  BodyEntry* e = p ? p->ready_body(*this) : nullptr;
  return e ? to_glm(e->rb->getLinearVelocity()) : glm::vec3(0.f);
}

void Rigidbody::set_velocity(const glm::vec3& v) {
  Physics* p = physics();
  if (btRigidBody* rb = pushable(p ? p->ready_body(*this) : nullptr))
    rb->setLinearVelocity(to_bt(v) * rb->getLinearFactor());
}

glm::vec3 Rigidbody::angular_velocity() const {
  Physics* p = physics();
  BodyEntry* e = p ? p->ready_body(*this) : nullptr;
  return e ? to_glm(e->rb->getAngularVelocity()) : glm::vec3(0.f);
}

void Rigidbody::set_angular_velocity(const glm::vec3& w) {
  Physics* p = physics();
  // Impulses respect the angular factor inside Bullet, but this setter takes the vector as it is.
  // With a factor of (1, 0, 1), (2, 3, 4) becomes (2, 0, 4), so a locked axis stays still.
  if (btRigidBody* rb = pushable(p ? p->ready_body(*this) : nullptr))
    rb->setAngularVelocity(to_bt(w) * rb->getAngularFactor());
}

glm::vec3 Rigidbody::world_center_of_mass() const {
  Physics* p = physics();
  BodyEntry* e = p ? p->ready_body(*this) : nullptr;
  return e ? to_glm(e->rb->getCenterOfMassPosition()) : transform().position();
}

void Rigidbody::add_force(const glm::vec3& force, ForceMode mode) {
  Physics* p = physics();
  btRigidBody* rb = pushable(p ? p->ready_body(*this) : nullptr);
  if (!rb) return;
  const btVector3 f = to_bt(force);
  switch (mode) {
    case ForceMode::Force:
      rb->applyCentralForce(f);
      break;
    case ForceMode::Acceleration:
      // Bullet divides by mass, so multiplying first cancels it: 3 m/s² on a 2 kg body is a force
      // of 6.
      rb->applyCentralForce(f * mass_of(*rb));
      break;
    case ForceMode::Impulse:
      rb->applyCentralImpulse(f);
      break;
    case ForceMode::VelocityChange:
      rb->applyCentralImpulse(f * mass_of(*rb));
      break;
  }
}

void Rigidbody::add_force_at_position(const glm::vec3& force, const glm::vec3& position,
                                      ForceMode mode) {
  Physics* p = physics();
  btRigidBody* rb = pushable(p ? p->ready_body(*this) : nullptr);
  if (!rb) return;
  const btVector3 f = to_bt(force);
  // Bullet wants the point as a world-axis offset from the centre of mass; a zero offset gives no
  // spin.
  const btVector3 arm = to_bt(position) - rb->getCenterOfMassPosition();
  switch (mode) {
    case ForceMode::Force:
      rb->applyForce(f, arm);
      break;
    case ForceMode::Acceleration:
      // The mass cancels for the straight motion only; the spin still depends on the body's
      // inertia.
      rb->applyForce(f * mass_of(*rb), arm);
      break;
    case ForceMode::Impulse:
      rb->applyImpulse(f, arm);
      break;
    case ForceMode::VelocityChange:
      rb->applyImpulse(f * mass_of(*rb), arm);
      break;
  }
}

void Rigidbody::add_explosion_force(float force, const glm::vec3& position, float radius,
                                    float upwards_modifier, ForceMode mode) {
  const glm::vec3 center = world_center_of_mass();
  const float distance = glm::length(center - position);
  if (radius > 0.f && distance > radius) return;
  // Linear fade: force 10 with radius 4 at distance 1 gives 0.75, so 7.5.
  const float falloff = radius > 0.f ? 1.f - distance / radius : 1.f;
  // The lift bends the direction only, since the fade used the real distance. A body 3 m away
  // along x with a modifier of 3 is pushed along (3, 3, 0), 45 degrees up.
  const glm::vec3 away = center - (position - glm::vec3(0.f, upwards_modifier, 0.f));
  const float len = glm::length(away);
  add_force((len > 1e-6f ? away / len : glm::vec3(0.f, 1.f, 0.f)) * (force * falloff), mode);
}

void Rigidbody::add_torque(const glm::vec3& torque, ForceMode mode) {
  Physics* p = physics();
  BodyEntry* e = p ? p->ready_body(*this) : nullptr;
  btRigidBody* rb = pushable(e);
  if (!rb) return;
  const btVector3 t = to_bt(torque);
  switch (mode) {
    case ForceMode::Force:
      rb->applyTorque(t);
      break;
    case ForceMode::Acceleration:
      // Mass-free: added to the angular velocity over the next step.
      e->angular_acceleration += torque;
      break;
    case ForceMode::Impulse:
      rb->applyTorqueImpulse(t);
      break;
    case ForceMode::VelocityChange:
      // Added straight to the spin, so inertia plays no part, unlike the impulse above.
      rb->setAngularVelocity(rb->getAngularVelocity() + t * rb->getAngularFactor());
      break;
  }
}

void Rigidbody::add_relative_torque(const glm::vec3& torque, ForceMode mode) {
  add_torque(transform().rotation() * torque, mode);
}

bool Rigidbody::is_sleeping() const {
  Physics* p = physics();
  BodyEntry* e = p ? p->ready_body(*this) : nullptr;
  // A body that is merely slow enough to fall asleep soon still counts as awake.
  return e && e->rb->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::wake_up() {
  Physics* p = physics();
  if (BodyEntry* e = p ? p->ready_body(*this) : nullptr) e->rb->activate(true);
}

}  // namespace zx
