/*
 * Advances the simulation by one fixed step and turns the resulting contacts into trigger and
 * collision callbacks. Callbacks left over from earlier go out first, then pending changes are
 * synced into Bullet, velocities are saved and the world is stepped. The new poses are written to
 * the transforms before any contact callback runs. Contacts are keyed by collider ids, and the
 * tracker turns this step's list into enter, stay and exit events.
 */
#include <algorithm>

#include "platform/physics/contact_tracker.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_entries.h"

namespace zx {

namespace {

// Bullet keeps contact points a little apart; closer than this counts as touching.
constexpr float kTouchSlop = 0.005f;

// Uses the velocity saved before the step, because the solver has already changed the current one
// by the time contacts are read. Colliders without a body in the world count as still.
glm::vec3 velocity_of(const ColliderEntry& e) {
  return e.body && e.body->in_world ? e.body->pre_step_velocity : glm::vec3(0.f);
}

}  // namespace

void Physics::fixed_step(float dt) {
  flush_deferred();
  sync();
  before_step(dt);
  record(PhysicsCall::Kind::Step, {}, {}, 0.f, dt, LayerMask::everything(), QueryTriggers::Collide);
  // One step of exactly dt, no substeps: the same inputs always give the same run.
  bt_->world.stepSimulation(dt, 0, dt);
  write_back();

  std::vector<ContactTracker::Touch> now;
  btCollisionDispatcher& dispatcher = bt_->dispatcher;
  for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
    const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    for (int k = 0; k < m->getNumContacts(); ++k) {
      const btManifoldPoint& p = m->getContactPoint(k);
      if (p.getDistance() > kTouchSlop) continue;
      ColliderEntry* a = resolve(m->getBody0(), p.m_index0);
      ColliderEntry* b = resolve(m->getBody1(), p.m_index1);
      if (!a || !b || a == b) continue;
      ContactTracker::Touch t;
      t.point = (to_glm(p.getPositionWorldOnA()) + to_glm(p.getPositionWorldOnB())) * 0.5f;
      t.normal_toward_a = to_glm(p.m_normalWorldOnB);  // Bullet's normal points from B to A
      t.distance = p.getDistance();
      // The smaller id always goes first, so a pair has one key whichever way Bullet orders it.
      // Ids 9 and 4 become 4 and 9, and the normal is reversed to go on pointing toward the new
      // first collider.
      if (a->id > b->id) {
        std::swap(a, b);
        t.normal_toward_a = -t.normal_toward_a;
      }
      t.key = {a->id, b->id, a->trigger || b->trigger};
      now.push_back(t);
    }
  }

  std::vector<PhysicsCallback> callbacks;
  for (const ContactTracker::Event& ev : contacts_->update(std::move(now))) {
    const ContactTracker::Key& key = ev.touch.key;
    PhysicsCallback cb;
    if (key.trigger) {
      cb.kind = ev.change == ContactTracker::Change::Enter  ? PhysicsCallback::Kind::TriggerEnter
                : ev.change == ContactTracker::Change::Stay ? PhysicsCallback::Kind::TriggerStay
                                                            : PhysicsCallback::Kind::TriggerExit;
    } else if (ev.change == ContactTracker::Change::Enter) {
      cb.kind = PhysicsCallback::Kind::CollisionEnter;
    } else {
      // Solid pairs are announced when they begin to touch; their stay and exit events produce no
      // callback.
      continue;
    }
    auto a = by_id_.find(key.a);
    auto b = by_id_.find(key.b);
    // A pair gets no callback if either collider no longer has an entry.
    if (a == by_id_.end() || b == by_id_.end()) continue;
    const ColliderEntry& ea = *a->second;
    const ColliderEntry& eb = *b->second;
    cb.key = key;
    cb.a = callback_side(ea.ref, ea.body ? ea.body->ref : Ref<Rigidbody>());
    cb.b = callback_side(eb.ref, eb.body ? eb.body->ref : Ref<Rigidbody>());
    const glm::vec3 va = velocity_of(ea), vb = velocity_of(eb);
    cb.a.data.point = cb.b.data.point = ev.touch.point;
    cb.a.data.normal = ev.touch.normal_toward_a;
    cb.b.data.normal = -ev.touch.normal_toward_a;
    // Each side gets the other's velocity as seen from itself: if a moves at (3,0,0) and b is
    // still, a receives (-3,0,0) and b receives (3,0,0).
    cb.a.data.relative_velocity = vb - va;
    cb.b.data.relative_velocity = va - vb;
    callbacks.push_back(std::move(cb));
  }
  // The tracker has been updated by now even while unloading; just the delivery is skipped.
  if (!unloading_) dispatch_callbacks(callbacks, *contacts_);
}

void Physics::flush_deferred() {
  if (deferred_.empty()) return;
  std::vector<PhysicsCallback> due;
  // Emptied before dispatching, so that callbacks deferred meanwhile land in a fresh list, not the
  // one being walked. While unloading, the ones taken out are dropped.
  due.swap(deferred_);
  if (!unloading_) dispatch_callbacks(due, *contacts_);
}

void Physics::before_step(float dt) {
  for (auto& bp : bodies_) {
    BodyEntry& b = *bp;
    if (!b.in_world) continue;
    btRigidBody& rb = *b.rb;
    b.pre_step_velocity = to_glm(rb.getLinearVelocity());
    if (b.angular_acceleration != glm::vec3(0.f)) {
      if (b.dynamic()) {
        // An acceleration of 10 over a dt of 0.02 adds 0.2 to the angular velocity. The angular
        // factor cancels the share on axes where it is zero.
        rb.setAngularVelocity(rb.getAngularVelocity() +
                              to_bt(b.angular_acceleration * dt) * rb.getAngularFactor());
        // A sleeping body would be passed over by the step and not turn.
        rb.activate(true);
      }
      // Cleared for kinematic bodies too, so nothing builds up there. Bodies outside the world
      // were skipped above and keep theirs.
      b.angular_acceleration = glm::vec3(0.f);
    }
  }
}

void Physics::write_back() {
  std::vector<BodyEntry*> moved;
  // Sleeping and kinematic bodies are left out, so their transforms are not touched.
  for (auto& b : bodies_)
    if (b->in_world && b->dynamic() && b->rb->isActive()) moved.push_back(b.get());
  // A parent's pose first, so that its children are placed against where it is now.
  std::stable_sort(moved.begin(), moved.end(),
                   [](const BodyEntry* x, const BodyEntry* y) { return x->depth < y->depth; });
  for (BodyEntry* b : moved) {
    // Bullet's pose is the object's pose times `principal`, so multiplying by the inverse gives
    // back the object's own.
    const btTransform pose = b->rb->getWorldTransform() * b->principal.inverse();
    b->body->transform().set_position_and_rotation(to_glm(pose.getOrigin()),
                                                   to_glm(pose.getRotation()));
    // The step left the broadphase box where the body started; queries need it here.
    bt_->world.updateSingleAabb(b->rb.get());
  }
  // Captured after all poses are written, because a stamp includes the ancestors' local poses and
  // a parent may have moved in the same step.
  for (BodyEntry* b : moved) b->stamp.capture(b->body->transform());
}

}  // namespace zx
