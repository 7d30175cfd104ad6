/*
 * Mirrors the scene's colliders, bodies and joints into a Bullet world and keeps the two in step.
 * Components register entries when enabled, while transform changes and shape setters only queue
 * them; sync() then works through the queues by id, applies plain moves directly and leaves the
 * rest to rebuild_structure(). A solid, non-mesh collider under a body becomes a child of that
 * body's compound, while triggers, meshes and static colliders get collision objects of their own.
 * Replaced shapes wait in a graveyard until the rebuild ends, because Bullet may still point at
 * them.
 */
#include "platform/physics/physics.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/contact_tracker.h"
#include "platform/physics/joint.h"
#include "platform/physics/physics_entries.h"
#include "platform/physics/rigidbody.h"

namespace zx {

namespace {

// Drag as a per-second rate, turned into Bullet's damping fraction.
float damping(float drag) {
  // Bullet keeps (1 - damping)^dt of the velocity each step, so this leaves exp(-drag * dt). Drag
  // 1 becomes 0.632, and after one second 36.8 percent of the speed remains.
  return drag <= 0.f ? 0.f : 1.f - std::exp(-drag);
}

int group_of(int layer) {
  // Layer 31 needs the unsigned shift; the cast then gives a negative int whose bits are still the
  // wanted mask.
  return static_cast<int>(1u << layer);
}

int group_of(const BodyEntry& b) {
  // A compound is one object to Bullet, so it carries the layers of its parts too: a body on layer
  // 0 with a child on layer 3 gives 0b1001.
  unsigned bits = 1u << b.layer;
  for (const ColliderEntry* c : b.children) bits |= 1u << c->layer;
  return static_cast<int>(bits);
}

int depth_of(const Transform& t) {
  int d = 0;
  for (const Transform* p = t.parent(); p; p = p->parent()) ++d;
  return d;
}

// A shared_ptr<void> made this way still runs T's destructor, so one list can own shapes and mesh
// data of different types.
template <class T>
std::shared_ptr<void> keep(std::unique_ptr<T> p) {
  return std::shared_ptr<T>(std::move(p));
}

// A unit vector, or `fallback` when `v` has no direction.
glm::vec3 unit_or(const glm::vec3& v, const glm::vec3& fallback) {
  const float len = glm::length(v);
  return len > 1e-6f ? v / len : fallback;
}

glm::vec3 any_perpendicular(const glm::vec3& v) {
  // Crossing with x fails when v lies nearly along x, so y takes over once |v.x| reaches 0.9.
  // Expects a unit v; (0, 0, 1) gives (0, 1, 0).
  const glm::vec3 other = std::fabs(v.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
  return glm::normalize(glm::cross(v, other));
}

}  // namespace

// ---- Small records ------------------------------------------------------------------------

void ColliderEntry::transform_changed() {
  // A part of the body on the body's own object moves only with the body, which hears of it;
  // only its layer can change on its own.
  if (in_compound && body && body->watched == watched && collider->object().layer() == layer)
    return;
  physics->collider_changed(*this);
}

void BodyEntry::transform_changed() {
  physics->body_changed(*this);
}

// Records the local pose of each transform from t up to, but not including, `stop`, or up to the
// root when `stop` is null. Keeping the chain itself catches a new parent as well as a move. With
// the body as `stop`, a collider's stamp is unaffected by the body's own movement.
void TransformStamp::capture(const Transform& t, const Transform* stop) {
  levels_.clear();
  for (const Transform* x = &t; x && x != stop; x = x->parent())
    levels_.push_back({x, x->local_position(), x->local_rotation(), x->local_scale()});
  valid_ = true;
}

bool TransformStamp::matches(const Transform& t, const Transform* stop) const {
  if (!valid_) return false;
  size_t i = 0;
  for (const Transform* x = &t; x && x != stop; x = x->parent(), ++i) {
    if (i >= levels_.size()) return false;
    const Level& l = levels_[i];
    if (l.transform != x || l.position != x->local_position() ||
        l.rotation != x->local_rotation() || l.scale != x->local_scale())
      return false;
  }
  // A chain that became shorter passes the tests for the levels it still has, so the count must
  // agree too.
  return i == levels_.size();
}

// Negative sleep speeds become 0 here, so later comparisons and Bullet see the same clamped value.
BodyProps props_of(const Rigidbody& b) {
  return {b.mass(),
          b.drag(),
          b.angular_drag(),
          b.use_gravity(),
          b.is_kinematic(),
          b.freeze_rotation_x(),
          b.freeze_rotation_y(),
          b.freeze_rotation_z(),
          std::max(b.sleep_linear_speed(), 0.f),
          std::max(b.sleep_angular_speed(), 0.f)};
}

BulletScene::BulletScene(const Physics& p) : filter(p) {
  world.getPairCache()->setOverlapFilterCallback(&filter);
  // Static colliders are moved by hand (and their boxes updated then), so only active bodies
  // need new boxes each step.
  world.setForceUpdateAllAabbs(false);
}

BulletScene::~BulletScene() = default;

// ---- The service --------------------------------------------------------------------------

Physics::Physics(World& world, const std::filesystem::path& content_dir)
    : world_(world),
      layers_(LayerMatrix::load(content_dir, world.log())),
      bt_(std::make_unique<BulletScene>(*this)),
      contacts_(std::make_unique<ContactTracker>()) {
  bt_->world.setGravity(to_bt(gravity_));
  // Components that came to life before the service did.
  for (Rigidbody* b : world.find_objects_of_type<Rigidbody>())
    if (b->active_and_enabled()) body_enabled(*b);
  for (Collider* c : world.find_objects_of_type<Collider>())
    if (c->active_and_enabled()) collider_enabled(*c);
  for (Joint* j : world.find_objects_of_type<Joint>())
    if (j->active_and_enabled()) joint_enabled(*j);
}

Physics::~Physics() {
  // Constraints go first because they refer to the bodies. Back pointers are cleared so that
  // components outliving the service do not reach for freed entries.
  for (auto& j : joints_) {
    drop_joint_constraint(*j);
    j->joint->entry_ = nullptr;
  }
  for (auto& b : bodies_) {
    if (b->in_world) bt_->world.removeRigidBody(b->rb.get());
    if (b->watched) b->watched->remove_listener(*b);
    b->body->entry_ = nullptr;
  }
  for (auto& e : colliders_) {
    if (e->object) bt_->world.removeCollisionObject(e->object.get());
    if (e->watched) e->watched->remove_listener(*e);
    e->collider->entry_ = nullptr;
  }
  joints_.clear();
  bodies_.clear();
  colliders_.clear();
  bt_.reset();
}

void Physics::collider_changed(ColliderEntry& e) {
  // One place in the queue is enough however often an entry changes, since take_changes() compares
  // against the live component.
  if (e.queued) return;
  e.queued = true;
  changed_colliders_.push_back(&e);
}

void Physics::body_changed(BodyEntry& b) {
  if (b.queued) return;
  b.queued = true;
  changed_bodies_.push_back(&b);
}

void Physics::joint_changed(JointEntry& j) {
  if (j.queued) return;
  j.queued = true;
  changed_joints_.push_back(&j);
}

void Physics::collider_enabled(Collider& c) {
  if (c.entry_) return;
  auto e = std::make_unique<ColliderEntry>();
  e->physics = this;
  // Ids grow in order of enabling, and sorting by them keeps the work independent of pointer
  // values. Contact pairs and ignored pairs are keyed by them as well.
  e->id = next_id_++;
  e->collider = &c;
  e->ref = ref_to(c);
  e->watched = &c.transform();
  e->watched->add_listener(*e);
  c.entry_ = e.get();
  by_id_[e->id] = e.get();
  colliders_.push_back(std::move(e));
  // No shape is built yet: the body that will own this collider may be enabled only a moment
  // later, so the work waits for the next sync.
  structure_dirty_ = true;
}

// Takes a collider out of the service. Its touching trigger pairs become exit callbacks, then its
// Bullet object and entry go, and the exits run last, when the service's lists are consistent
// again for whatever a receiver calls.
void Physics::collider_gone(Collider& c, bool report) {
  ColliderEntry* e = c.entry_;
  if (!e) return;
  c.entry_ = nullptr;
  // Unreported only while the world goes down, when ancestors may be gone already: the
  // transform goes with the collider.
  if (report) e->watched->remove_listener(*e);
  e->watched = nullptr;
  // The queue holds raw pointers, and the entry is about to be destroyed.
  if (e->queued) std::erase(changed_colliders_, e);

  // Exits are built while both sides still exist. The other side hears at once, while this
  // collider can still be named; this side's receivers hear at the service's next hook, so
  // that an object being torn down (already disabled, soon dead) is not called.
  std::vector<PhysicsCallback> exits;
  for (const ContactTracker::Touch& t : contacts_->forget(e->id)) {
    // Solid contacts have no exit callback, so they are simply forgotten.
    if (!t.key.trigger || !report || unloading_) continue;
    // by_id_ must still hold this collider here, which is why it is erased only further down.
    auto a = by_id_.find(t.key.a);
    auto b = by_id_.find(t.key.b);
    if (a == by_id_.end() || b == by_id_.end()) continue;
    PhysicsCallback cb;
    cb.kind = PhysicsCallback::Kind::TriggerExit;
    cb.key = t.key;
    for (auto [side, entry] : {std::pair{&cb.a, a->second}, std::pair{&cb.b, b->second}})
      *side = callback_side(entry->ref, entry->body ? entry->body->ref : Ref<Rigidbody>());
    const bool gone_is_a = t.key.a == e->id;
    // The two copies split the pair. If the collider that goes is a, cb keeps only the delivery to
    // b and `later` only the one to a.
    PhysicsCallback later = cb;
    (gone_is_a ? cb.a : cb.b).deliver = false;
    (gone_is_a ? later.b : later.a).deliver = false;
    exits.push_back(std::move(cb));
    deferred_.push_back(std::move(later));
  }
  // An ignored pair does not outlast a disable: enabling again hands out a new id, and the pair
  // may collide.
  std::erase_if(ignored_, [&](const auto& p) { return p.first == e->id || p.second == e->id; });

  // unplace() clears the flag, so it is read first.
  const bool in_compound = e->in_compound;
  unplace(*e);
  // A compound may still point at the shape until its body is rebuilt.
  if (in_compound) graveyard_.push_back(keep(std::move(e->bt_shape)));
  by_id_.erase(e->id);
  std::erase_if(colliders_, [&](const auto& p) { return p.get() == e; });

  if (!exits.empty()) dispatch_callbacks(exits, *contacts_);
}

void Physics::body_enabled(Rigidbody& b) {
  if (b.entry_) return;
  auto e = std::make_unique<BodyEntry>();
  e->physics = this;
  e->id = next_id_++;
  e->body = &b;
  e->ref = ref_to(b);
  e->watched = &b.transform();
  e->watched->add_listener(*e);
  b.entry_ = e.get();
  bodies_.push_back(std::move(e));
  structure_dirty_ = true;
}

// Takes the body out at once but leaves its colliders and joints registered. Their raw pointers to
// this entry have to be cleared before it is erased.
void Physics::body_gone(Rigidbody& b, bool hierarchy_stands) {
  BodyEntry* be = b.entry_;
  if (!be) return;
  b.entry_ = nullptr;
  if (hierarchy_stands) be->watched->remove_listener(*be);
  be->watched = nullptr;
  if (be->queued) std::erase(changed_bodies_, be);
  for (auto& j : joints_)
    if (j->a == be || j->b == be) {
      // The constraint must leave Bullet before the btRigidBody it refers to is destroyed along
      // with the entry.
      drop_joint_constraint(*j);
      j->dirty = true;
    }
  // Its colliders find their new place (static, or an outer body) at the next sync.
  for (auto& e : colliders_) {
    if (e->body != be) continue;
    if (e->object) {
      bt_->world.removeCollisionObject(e->object.get());
      e->object.reset();
    }
    e->body = nullptr;
    e->in_compound = false;
    e->child = -1;
    // Unplaced but not marked stale, so the shape already built can be used again in the new
    // place.
    e->placed = false;
  }
  if (be->in_world) bt_->world.removeRigidBody(be->rb.get());
  std::erase_if(bodies_, [&](const auto& p) { return p.get() == be; });
  structure_dirty_ = true;
}

void Physics::joint_enabled(Joint& j) {
  if (j.entry_) return;
  auto e = std::make_unique<JointEntry>();
  e->id = next_id_++;
  e->joint = &j;
  j.entry_ = e.get();
  joints_.push_back(std::move(e));
  structure_dirty_ = true;
}

void Physics::joint_gone(Joint& j) {
  JointEntry* je = j.entry_;
  if (!je) return;
  j.entry_ = nullptr;
  if (je->queued) std::erase(changed_joints_, je);
  drop_joint_constraint(*je);
  std::erase_if(joints_, [&](const auto& p) { return p.get() == je; });
}

// Returns the entry of a body that stands in Bullet, syncing first when structure or changed
// properties are pending. Gives null when the body is not registered or still not built, as can
// happen during a running sync. A mere move does not force a sync.
BodyEntry* Physics::ready_body(const Rigidbody& b) {
  BodyEntry* e = b.entry_;
  if (!e) return nullptr;
  if (structure_dirty_ || !e->in_world || (e->props_dirty && props_of(b) != e->props)) sync();
  e = b.entry_;
  return e && e->in_world ? e : nullptr;
}

// ---- Keeping Bullet in step with the components -------------------------------------------

void Physics::sync() {
  // A call made from inside a running sync returns at once, so the lists being walked are not
  // rebuilt underneath it.
  if (syncing_) return;
  syncing_ = true;
  // Changes come before the rebuild because they decide which entries are stale.
  take_changes();
  Transform::listeners_caught_up();
  if (structure_dirty_) rebuild_structure();
  syncing_ = false;
}

void Physics::take_changes() {
  auto by_id = [](const auto* x, const auto* y) { return x->id < y->id; };
  if (!changed_colliders_.empty()) {
    std::vector<ColliderEntry*> list;
    // Swapped out first, so entries queued while this list is worked through go to the member
    // queue and do not disturb the loop.
    list.swap(changed_colliders_);
    std::sort(list.begin(), list.end(), by_id);
    for (ColliderEntry* e : list) {
      // Cleared before the work, so that a change made meanwhile can queue the entry again.
      e->queued = false;
      collider_change(*e);
    }
    // The buffer is kept for the next frame's changes.
    list.clear();
    if (changed_colliders_.empty()) changed_colliders_.swap(list);
  }
  if (!changed_bodies_.empty()) {
    std::vector<BodyEntry*> list;
    list.swap(changed_bodies_);
    std::sort(list.begin(), list.end(), by_id);
    for (BodyEntry* b : list) {
      b->queued = false;
      body_change(*b);
    }
    list.clear();
    if (changed_bodies_.empty()) changed_bodies_.swap(list);
  }
  if (!changed_joints_.empty()) {
    std::vector<JointEntry*> list;
    list.swap(changed_joints_);
    std::sort(list.begin(), list.end(), by_id);
    for (JointEntry* j : list) {
      j->queued = false;
      // Settings equal to those already built cause no rebuild, so calling settings_changed()
      // without an edit costs one comparison.
      if (j->constraint && j->joint->settings() != j->settings) {
        j->dirty = true;
        structure_dirty_ = true;
      }
    }
  }
}

// Finds the smallest sufficient update for a queued collider. A new shape or trigger flag needs a
// rebuild, a new layer only a broadphase update, and a move leads to a compound rebuild, a change
// of owner or a plain push.
void Physics::collider_change(ColliderEntry& e) {
  const Collider& c = *e.collider;
  if (c.shape() != e.shape || c.is_trigger() != e.trigger) {
    e.stale = true;
    structure_dirty_ = true;
    return;
  }
  if (!e.placed) return;
  const Transform& t = c.transform();
  if (c.object().layer() != e.layer) {
    e.layer = c.object().layer();
    // A child has no broadphase proxy of its own, so its body's proxy gets the new group bits in
    // place.
    if (!e.in_compound)
      reinsert(e);
    else if (e.body && e.body->in_world)
      e.body->rb->getBroadphaseHandle()->m_collisionFilterGroup = group_of(*e.body);
  }
  if (e.in_compound) {
    // A collider's place inside its body changed: the compound is rebuilt.
    if (!e.stamp.matches(t, &e.body->body->transform())) {
      e.stale = true;
      structure_dirty_ = true;
    }
  } else if (!e.stamp.matches(t)) {
    // Moved, perhaps under another body (or out from under one).
    if (find_owner(c) != e.body) {
      e.stale = true;
      structure_dirty_ = true;
    } else {
      push_own(e);
    }
  }
}

void Physics::body_change(BodyEntry& b) {
  // A body not yet in the world needs no update, as rebuild_body() reads everything afresh.
  if (!b.in_world) return;
  if (b.props_dirty) {
    b.props_dirty = false;
    if (props_of(*b.body) != b.props) {
      // The rebuild reads layer and pose too, so the checks below can be left out.
      b.needs_rebuild = true;
      structure_dirty_ = true;
      return;
    }
  }
  if (b.body->object().layer() != b.layer) {
    b.layer = b.body->object().layer();
    reinsert(b);
  }
  // The stamp reaches up to the root, so moving a parent counts as moving the body.
  if (!b.stamp.matches(b.body->transform())) push_body(b);
}

// Each pass relies on the one before: colliders are placed under bodies, bodies are built from
// their final child lists, and constraints need the bodies' new mass frames. Entries that are
// already right are left alone.
void Physics::rebuild_structure() {
  for (auto& b : bodies_) {
    if (b->rb) continue;
    // Bullet wants a shape and a mass at construction. These are placeholders, which
    // rebuild_body() replaces before the body enters the world.
    b->shape = std::make_unique<btEmptyShape>();
    btRigidBody::btRigidBodyConstructionInfo info(1.f, nullptr, b->shape.get(), btVector3(1, 1, 1));
    b->rb = std::make_unique<btRigidBody>(info);
    b->rb->setUserPointer(b.get());
    b->rb->setUserIndex(kBodyObject);
    b->needs_rebuild = true;
  }
  for (auto& ep : colliders_) {
    ColliderEntry& e = *ep;
    const Collider& c = *e.collider;
    BodyEntry* owner = find_owner(c);
    // Triggers and meshes keep their own object even under a body: the no-response flag covers a
    // whole collision object, and a mesh follows its transform, not the body's dynamics.
    const bool as_child = owner && !c.is_trigger() && c.shape().kind != ColliderShape::Kind::Mesh;
    if (e.placed && !e.stale && owner == e.body && as_child == e.in_compound) continue;
    unplace(e);
    if (e.stale || !e.bt_shape) build_shape(e);
    // A collider whose shape failed stays unplaced and is tried again at each rebuild, which is
    // why the error is logged once.
    if (e.bt_shape) place(e, owner, as_child);
  }
  for (auto& b : bodies_)
    if (b->needs_rebuild) rebuild_body(*b);
  // A joint without a constraint is tried again here; that is how it comes back after a disabled
  // body has returned.
  for (auto& j : joints_)
    if (j->dirty || !j->constraint) build_joint(*j);
  // The rebuilt bodies use their new shapes by now, so the replaced ones can be freed.
  graveyard_.clear();
  structure_dirty_ = false;
}

// Goes by registration, not by the enabled state: the nearest body at or above the collider that
// has an entry here owns it.
BodyEntry* Physics::find_owner(const Collider& c) const {
  for (const Transform* t = &c.transform(); t; t = t->parent())
    if (Rigidbody* rb = t->object().get_component<Rigidbody>(); rb && rb->entry_) return rb->entry_;
  return nullptr;
}

// Takes the snapshot that collider_change() later compares against and builds the Bullet shape for
// it. The old shape is only retired, since a compound may still hold it.
void Physics::build_shape(ColliderEntry& e) {
  const Collider& c = *e.collider;
  if (e.bt_shape) graveyard_.push_back(keep(std::move(e.bt_shape)));
  if (e.mesh) graveyard_.push_back(keep(std::move(e.mesh)));
  e.shape = c.shape();
  e.trigger = c.is_trigger();
  e.layer = c.object().layer();
  e.scale = c.transform().lossy_scale();
  e.volume = shape_volume(e.shape, e.scale);
  e.stale = false;
  BuiltShape built = make_bullet_shape(e.shape, e.scale);
  if (!built.shape) {
    world_.log().once(LogLevel::Error, c.type().name + " on '" + c.object().path() +
                                           "': " + built.problem + "; it takes no part");
    return;
  }
  e.bt_shape = std::move(built.shape);
  e.mesh = std::move(built.mesh);
}

// A child only joins its body's list, because rebuild_body() adds the shape itself. Anything else
// gets a collision object in the world; a trigger or mesh under a body still records that body as
// its owner.
void Physics::place(ColliderEntry& e, BodyEntry* owner, bool as_child) {
  const Transform& t = e.collider->transform();
  e.body = owner;
  e.placed = true;
  if (as_child) {
    e.in_compound = true;
    owner->children.push_back(&e);
    owner->needs_rebuild = true;
    e.stamp.capture(t, &owner->body->transform());
    return;
  }
  auto obj = std::make_unique<btCollisionObject>();
  obj->setCollisionShape(e.bt_shape.get());
  if (e.trigger)
    obj->setCollisionFlags(obj->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
  obj->setUserPointer(&e);
  obj->setUserIndex(kOwnObject);
  const ShapePose pose = pose_of(t);
  obj->setWorldTransform(to_bt(shape_center(e.shape, pose), pose.rotation));
  // The overlap filter replaces Bullet's own mask test for pairs, so the mask of -1 accepts every
  // group and leaves the choice to the filter.
  bt_->world.addCollisionObject(obj.get(), group_of(e.layer), -1);
  e.object = std::move(obj);
  e.stamp.capture(t);
}

// Undoes place(), and does nothing for an entry that is not placed. When a child leaves, its body
// must be rebuilt, because the compound still contains the shape.
void Physics::unplace(ColliderEntry& e) {
  if (!e.placed) return;
  if (e.object) {
    bt_->world.removeCollisionObject(e.object.get());
    e.object.reset();
  }
  if (e.in_compound && e.body) {
    std::erase(e.body->children, &e);
    e.body->needs_rebuild = true;
    structure_dirty_ = true;
  }
  e.body = nullptr;
  e.in_compound = false;
  e.child = -1;
  e.placed = false;
}

// Builds the body anew from its component and children. The btRigidBody itself is kept, so a
// dynamic body's velocity carries over.
void Physics::rebuild_body(BodyEntry& b) {
  btRigidBody& rb = *b.rb;
  const Transform& t = b.body->transform();
  // Bullet works out the broadphase proxy from shape and group on insertion, so the body leaves
  // the world before these change.
  if (b.in_world) {
    bt_->world.removeRigidBody(&rb);
    b.in_world = false;
  }
  // Children were listed in the order they were placed; sorting by id gives the same child indices
  // for the same colliders.
  std::sort(b.children.begin(), b.children.end(),
            [](const ColliderEntry* x, const ColliderEntry* y) { return x->id < y->id; });
  const ShapePose pose = pose_of(t);
  b.props = props_of(*b.body);
  b.props_dirty = false;
  b.scale = pose.scale;
  b.layer = b.body->object().layer();
  b.depth = depth_of(t);
  // Bullet takes zero mass as immovable, so a dynamic body gets at least 1e-4.
  const float mass = std::max(b.props.mass, 1e-4f);
  const btTransform object_pose = to_bt(pose.position, pose.rotation);

  std::unique_ptr<btCollisionShape> shape;
  btTransform principal = btTransform::getIdentity();
  // Two fifths of m r^2 with r = 0.5 is 0.1 m. It stands for bodies without children, whose empty
  // shape yields no inertia.
  btVector3 inertia(0.1f * mass, 0.1f * mass, 0.1f * mass);  // a half-metre ball's
  if (b.children.empty()) {
    shape = std::make_unique<btEmptyShape>();
  } else {
    auto compound = std::make_unique<btCompoundShape>(false, static_cast<int>(b.children.size()));
    const btTransform to_object = object_pose.inverse();
    float total_volume = 0.f;
    for (const ColliderEntry* e : b.children) total_volume += e->volume;
    std::vector<btScalar> masses;
    for (size_t i = 0; i < b.children.size(); ++i) {
      ColliderEntry& e = *b.children[i];
      const ShapePose cp = pose_of(e.collider->transform());
      compound->addChildShape(to_object * to_bt(shape_center(e.shape, cp), cp.rotation),
                              e.bt_shape.get());
      e.child = static_cast<int>(i);
      // Mass is shared out by volume: 10 over volumes 1 and 3 gives 2.5 and 7.5. With no volume at
      // all, each child gets an equal part.
      masses.push_back(total_volume > 0.f ? mass * e.volume / total_volume
                                          : mass / static_cast<float>(b.children.size()));
    }
    // The body's frame sits at the centre of mass, along the principal axes.
    compound->calculatePrincipalAxisTransform(masses.data(), principal, inertia);
    // Bullet only reports the principal frame. Moving the children by its inverse keeps them in
    // place in the world once the body's pose includes that frame.
    const btTransform to_principal = principal.inverse();
    // The false leaves the bounds alone for each child; one recalculation after the loop covers
    // them together.
    for (int i = 0; i < compound->getNumChildShapes(); ++i)
      compound->updateChildTransform(i, to_principal * compound->getChildTransform(i), false);
    compound->recalculateLocalAabb();
    shape = std::move(compound);
  }
  rb.setCollisionShape(shape.get());
  if (b.shape) graveyard_.push_back(keep(std::move(b.shape)));
  b.shape = std::move(shape);
  b.principal = principal;

  int flags = rb.getCollisionFlags() &
              ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  if (b.props.kinematic) {
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    rb.setMassProps(0.f, btVector3(0, 0, 0));
  } else {
    rb.setMassProps(mass, inertia);
  }
  // Setting zero mass makes Bullet mark the body static. Writing the flags afterwards leaves a
  // kinematic body marked as kinematic only.
  rb.setCollisionFlags(flags);
  rb.updateInertiaTensor();
  rb.setDamping(damping(b.props.drag), damping(b.props.angular_drag));
  rb.setAngularFactor(btVector3(b.props.freeze_x ? 0.f : 1.f, b.props.freeze_y ? 0.f : 1.f,
                                b.props.freeze_z ? 0.f : 1.f));
  // Each body gets its own gravity below, so the world must not put its own in place when the body
  // is added.
  rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
  rb.setSleepingThresholds(b.props.sleep_linear, b.props.sleep_angular);
  const btTransform body_pose = object_pose * principal;
  rb.setWorldTransform(body_pose);
  // The previous pose is set equal to the new one, so Bullet sees no jump from which to take a
  // velocity.
  rb.setInterpolationWorldTransform(body_pose);
  bt_->world.addRigidBody(&rb, group_of(b), -1);
  rb.setGravity(b.props.use_gravity && !b.props.kinematic ? to_bt(gravity_) : btVector3(0, 0, 0));
  if (b.props.kinematic) {
    rb.setLinearVelocity(btVector3(0, 0, 0));
    rb.setAngularVelocity(btVector3(0, 0, 0));
    rb.forceActivationState(DISABLE_DEACTIVATION);
  } else {
    // A body that was kinematic is still in DISABLE_DEACTIVATION, a state that
    // setActivationState() does not leave; hence the forced change.
    rb.forceActivationState(ACTIVE_TAG);
    rb.setDeactivationTime(0.f);
  }
  b.in_world = true;
  b.needs_rebuild = false;
  b.stamp.capture(t);
  // The mass frame may have moved, and the constraint frames are expressed in it.
  for (auto& j : joints_)
    if (j->a == &b || j->b == &b) j->dirty = true;
}

// The stored frames are kept, so a joint dropped because a body went away can return with its
// first rest pose.
void Physics::drop_joint_constraint(JointEntry& j) {
  if (j.constraint) {
    bt_->world.removeConstraint(j.constraint.get());
    j.constraint.reset();
  }
  j.a = j.b = nullptr;
}

// Works out the joint's frames once relative to the objects, then carries them into each body's
// mass frame for Bullet. On an error or while a body is absent, the joint is left without a
// constraint.
void Physics::build_joint(JointEntry& j) {
  drop_joint_constraint(j);
  j.dirty = false;
  Joint& joint = *j.joint;
  const JointSettings s = joint.settings();
  // Any changed setting, even a limit, discards the frames and makes the present pose the new rest
  // pose.
  if (s != j.settings) j.has_frames = false;
  j.settings = s;
  const Rigidbody* own = joint.object().get_component<Rigidbody>();
  BodyEntry* a = own ? own->entry_ : nullptr;
  BodyEntry* b = s.connected ? s.connected->entry_ : nullptr;
  if (!own || (s.connected && s.connected == own)) {
    world_.log().once(LogLevel::Error, joint.type().name + " on '" + joint.object().path() +
                                           "' needs a Rigidbody of its own to join");
    return;
  }
  // A body that is disabled for now: the joint waits for it.
  if (!a || !a->in_world || (s.connected && (!b || !b->in_world))) return;

  // These are the poses of the objects, not of the Bullet bodies, whose origins lie at the centre
  // of mass.
  const btTransform pose_a = to_bt(own->transform().position(), own->transform().rotation());
  const btTransform pose_b =
      b ? to_bt(b->body->transform().position(), b->body->transform().rotation())
        : btTransform::getIdentity();
  if (!j.has_frames) {
    // The joint's frame in world space; Bullet hinges turn about the frame's z, cone twists
    // twist about its x and swing toward its y.
    const Transform& t = joint.transform();
    const glm::vec3 axis = unit_or(t.rotation() * s.axis, {1, 0, 0});
    glm::vec3 x, y, z;
    if (s.kind == JointSettings::Kind::Hinge) {
      z = axis;
      // Any perpendicular will do: both bodies get the same frame, so the pose at this moment is
      // angle 0 whichever is picked.
      x = any_perpendicular(z);
      y = glm::cross(z, x);
    } else {
      x = axis;
      const glm::vec3 swing = t.rotation() * s.swing_axis;
      // Takes away the part of swing along x, so that the axes are orthogonal: x = (1,0,0) and
      // swing (1,2,0) leave (0,2,0), hence y = (0,1,0). A swing parallel to x leaves nothing and
      // uses the fallback.
      y = unit_or(swing - x * glm::dot(x, swing), any_perpendicular(x));
      z = glm::cross(x, y);
    }
    // The constructor takes its numbers row by row, so each axis runs down a column.
    btMatrix3x3 basis(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
    const btTransform frame(basis, to_bt(t.transform_point(s.anchor)));
    // Kept relative to the objects, so rebuilt bodies keep the rest pose of the first build.
    j.frame_a = pose_a.inverse() * frame;
    j.frame_b = pose_b.inverse() * frame;
    j.has_frames = true;
  }
  // A body's pose is the object's pose times principal, so multiplying by the inverse cancels it
  // and the frame lands where it was relative to the object.
  const btTransform in_a = a->principal.inverse() * j.frame_a;
  const btTransform in_b = b ? b->principal.inverse() * j.frame_b : j.frame_b;
  // Bullet's fixed body sits at the origin: a frame in it is a frame in the world.
  btRigidBody& other = b ? *b->rb : btTypedConstraint::getFixedBody();
  if (s.kind == JointSettings::Kind::Hinge) {
    auto hinge = std::make_unique<btHingeConstraint>(*a->rb, other, in_a, in_b);
    if (s.use_limits) hinge->setLimit(glm::radians(s.low), glm::radians(s.high));
    j.constraint = std::move(hinge);
  } else {
    auto cone = std::make_unique<btConeTwistConstraint>(*a->rb, other, in_a, in_b);
    cone->setLimit(glm::radians(s.swing1), glm::radians(s.swing2), glm::radians(s.twist));
    j.constraint = std::move(cone);
  }
  // Bullet's parameter asks whether to switch collisions between the linked bodies off, hence the
  // negation.
  bt_->world.addConstraint(j.constraint.get(), !s.enable_collision);
  j.a = a;
  j.b = b;
}

// Removal drops the object's pairs, and adding it again puts the possible ones through the filter
// with its current layer and ignored pairs.
void Physics::reinsert(ColliderEntry& e) {
  if (!e.object) return;
  bt_->world.removeCollisionObject(e.object.get());
  bt_->world.addCollisionObject(e.object.get(), group_of(e.layer), -1);
}

void Physics::reinsert(BodyEntry& b) {
  if (!b.in_world) return;
  btRigidBody& rb = *b.rb;
  // Carried over so that re-entry leaves the body with the gravity it had.
  const btVector3 g = rb.getGravity();
  bt_->world.removeRigidBody(&rb);
  bt_->world.addRigidBody(&rb, group_of(b), -1);
  rb.setGravity(g);
}

void Physics::push_own(ColliderEntry& e) {
  const Transform& t = e.collider->transform();
  const ShapePose pose = pose_of(t);
  // The scale is built into the shape, so a new scale needs a rebuild, not a move.
  if (pose.scale != e.scale) {
    e.stale = true;
    structure_dirty_ = true;
    return;
  }
  e.object->setWorldTransform(to_bt(shape_center(e.shape, pose), pose.rotation));
  bt_->world.updateSingleAabb(e.object.get());
  e.stamp.capture(t);
}

void Physics::push_body(BodyEntry& b) {
  const Transform& t = b.body->transform();
  const ShapePose pose = pose_of(t);
  if (pose.scale != b.scale) {
    // Every collider's size follows the new scale.
    for (ColliderEntry* e : b.children) e->stale = true;
    b.needs_rebuild = true;
    structure_dirty_ = true;
    return;
  }
  btRigidBody& rb = *b.rb;
  // Turns the object's pose into that of the mass centre: an unrotated object at x = 5 with its
  // mass centre 1 further along x puts the body at x = 6.
  const btTransform body_pose = to_bt(pose.position, pose.rotation) * b.principal;
  rb.setWorldTransform(body_pose);
  // A kinematic body keeps its previous pose: Bullet takes its velocity from the difference.
  if (b.dynamic()) {
    rb.setInterpolationWorldTransform(body_pose);
    // A sleeping body has to wake after being moved by hand, or it would hang where it was put.
    rb.activate(true);
  }
  bt_->world.updateSingleAabb(&rb);
  b.stamp.capture(t);
}

// ---- Settings -----------------------------------------------------------------------------

btDiscreteDynamicsWorld& Physics::bullet_world() {
  sync();
  return bt_->world;
}

void Physics::record(PhysicsCall::Kind kind, const glm::vec3& origin, const glm::vec3& direction,
                     float radius, float distance, LayerMask layers, QueryTriggers triggers) {
  if (call_log_)
    call_log_->push_back({kind, origin, direction, radius, distance, layers, triggers});
}

void Physics::set_layers_collide(int a, int b, bool collide) {
  // Leaves early when nothing changes, since the reinsertion below goes through all colliders and
  // bodies.
  if (layers_.collide(a, b) == collide) return;
  layers_.set_collide(a, b, collide);
  // Pairs are decided when objects enter the broadphase: everyone enters again.
  for (auto& e : colliders_) reinsert(*e);
  for (auto& body : bodies_) reinsert(*body);
}

// Bodies carry their own gravity and ignore the world's, so those in the world are updated one by
// one and woken, as a sleeping body would not respond. Bodies built later read gravity_ in
// rebuild_body().
void Physics::set_gravity(const glm::vec3& g) {
  gravity_ = g;
  bt_->world.setGravity(to_bt(g));
  for (auto& b : bodies_)
    if (b->in_world && b->props.use_gravity && !b->props.kinematic) {
      b->rb->setGravity(to_bt(g));
      b->rb->activate(true);
    }
}

void Physics::ignore_collision(Collider& a, Collider& b, bool ignore) {
  // Syncing first settles which compound each collider is in, and so which object has to enter the
  // broadphase again.
  sync();
  ColliderEntry* ea = a.entry_;
  ColliderEntry* eb = b.entry_;
  if (!ea || !eb || ea == eb) return;
  const auto key = std::minmax(ea->id, eb->id);
  // insert() and erase() tell whether the set changed, so a repeated call ends here without
  // touching the broadphase. The key is ordered, so ids (7, 3) and (3, 7) name the same pair.
  if (ignore ? !ignored_.insert(key).second : ignored_.erase(key) == 0) return;
  for (ColliderEntry* e : {ea, eb}) {
    if (e->in_compound && e->body)
      reinsert(*e->body);
    else
      reinsert(*e);
  }
}

bool Physics::collision_ignored(const Collider& a, const Collider& b) const {
  if (!a.entry_ || !b.entry_) return false;
  return ignored_.count(std::minmax(a.entry_->id, b.entry_->id)) > 0;
}

// A collider with its own object stands for itself, and a body for all the children in its
// compound. The answer holds for whole broadphase objects, so one ignored pair between two
// compounds keeps the two apart entirely.
bool Physics::pair_ignored(const ColliderEntry* a, const BodyEntry* ab, const ColliderEntry* b,
                           const BodyEntry* bb) const {
  if (ignored_.empty()) return false;
  auto ids = [](const ColliderEntry* e, const BodyEntry* body) {
    std::vector<uint64_t> out;
    if (e) {
      out.push_back(e->id);
    } else {
      for (const ColliderEntry* c : body->children) out.push_back(c->id);
    }
    return out;
  };
  for (uint64_t x : ids(a, ab))
    for (uint64_t y : ids(b, bb))
      if (ignored_.count(std::minmax(x, y))) return true;
  return false;
}

// Decides whether two broadphase objects may form a pair at all. The answer is taken when a pair
// would be made, so a change to layers or ignored pairs takes effect through reinsert().
bool OverlapFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  struct Side {
    const ColliderEntry* collider = nullptr;
    const BodyEntry* body = nullptr;
    int layer = 0;
  };
  // The user index tells which kind of entry the user pointer holds, so it is checked before the
  // cast. An object with neither mark gets no pairs.
  auto side = [](btBroadphaseProxy* p, Side& s) {
    const auto* obj = static_cast<const btCollisionObject*>(p->m_clientObject);
    if (obj->getUserIndex() == kOwnObject) {
      s.collider = static_cast<const ColliderEntry*>(obj->getUserPointer());
      s.body = s.collider->body;
      s.layer = s.collider->layer;
      return true;
    }
    if (obj->getUserIndex() == kBodyObject) {
      s.body = static_cast<const BodyEntry*>(obj->getUserPointer());
      s.layer = s.body->layer;
      return true;
    }
    return false;
  };
  Side a, b;
  if (!side(p0, a) || !side(p1, b)) return false;
  // Parts of one body do not meet, such as a trigger under a body and that body's own compound.
  if (a.body && a.body == b.body) return false;
  // Solid contacts need something that moves by itself; triggers notice kinematic bodies too.
  const bool trigger = (a.collider && a.collider->trigger) || (b.collider && b.collider->trigger);
  const bool dynamic = (a.body && a.body->dynamic()) || (b.body && b.body->dynamic());
  // A trigger pair needs a body on one side: a trigger and a static wall give no pair, a trigger
  // and a kinematic body do. Two kinematic solids give none.
  if (!(dynamic || (trigger && (a.body || b.body)))) return false;
  if (!physics.layers_.collide(a.layer, b.layer)) return false;
  return !physics.pair_ignored(a.collider, a.body, b.collider, b.body);
}

}  // namespace zx
