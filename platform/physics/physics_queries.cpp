/*
 * Answers ray casts, sphere sweeps and sphere overlaps against the Bullet world and hands the hits
 * back as colliders. A cast turns its direction into a unit vector and its range into a finite
 * limit, so that Bullet's hit fraction times the limit is the distance in world units. Bullet's
 * world test then feeds a collector, whose filter admits objects by layer and trigger before any
 * contact work. A body with only some colliders admitted is set aside during that pass, and its
 * accepted parts then go one at a time through the same collector. sync() has to run first,
 * because the limit, the filter and the tests read the entries and boxes it brings up to date.
 */
#include <algorithm>
#include <cmath>

#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_entries.h"

namespace zx {

namespace {

// Touching counts as overlapping.
constexpr float kOverlapSlop = 1e-4f;

// Copied by value into each collector, while the copies go on adding to the same counter through
// `tested`. A null `tested` turns the counting off.
struct Filter {
  LayerMask layers;
  QueryTriggers triggers;
  uint64_t* tested = nullptr;  // shapes handed to the narrow phase, counted

  bool accepts(const ColliderEntry* e) const {
    return e && e->placed && layers.contains(e->layer) &&
           (triggers == QueryTriggers::Collide || !e->trigger);
  }
  // Decided before any narrow phase, so that nothing the mask excludes costs a contact test
  // (a sweep starting inside one would run Bullet's penetration solver for nothing). A body
  // with only some parts in the mask goes to `partial`, whose parts are tested one by one.
  bool admits(const btBroadphaseProxy* proxy,
              std::vector<const btCollisionObject*>& partial) const {
    // Bullet stores the collision object as its proxy's client object; the user index then tells
    // whether the user pointer is a ColliderEntry or a BodyEntry, and so which cast is valid.
    const auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (obj->getUserIndex() == kOwnObject) {
      const bool in = accepts(static_cast<const ColliderEntry*>(obj->getUserPointer()));
      if (in) count(1);
      return in;
    }
    if (obj->getUserIndex() != kBodyObject) return false;
    const auto* body = static_cast<const BodyEntry*>(obj->getUserPointer());
    size_t in = 0;
    // With three children of which two are accepted, `in` is 2: the body goes to `partial` and the
    // world pass skips it. With three accepted it is tested whole, and with none, or without
    // children, it is dropped.
    for (const ColliderEntry* c : body->children) in += accepts(c);
    if (in == 0) return false;
    if (in == body->children.size()) {
      count(in);
      return true;
    }
    partial.push_back(obj);
    return false;
  }
  void count(size_t n) const {
    if (tested) *tested += n;
  }
};

// The admitted parts of partly admitted bodies, each as a stand-alone object that resolves
// straight to its entry. Parts go in compound order, as Bullet would visit them.
template <class Test>
void test_parts(const std::vector<const btCollisionObject*>& bodies, const Filter& filter,
                Test&& test) {
  // Each part is a temporary that lives for one call of `test`. It borrows the child's shape from
  // the compound and carries the collider's entry as its user pointer, so resolve() needs no child
  // index for it.
  for (const btCollisionObject* obj : bodies) {
    const btCollisionShape* shape = obj->getCollisionShape();
    if (!shape || !shape->isCompound()) continue;
    const auto* compound = static_cast<const btCompoundShape*>(shape);
    const auto* body = static_cast<const BodyEntry*>(obj->getUserPointer());
    for (ColliderEntry* c : body->children) {
      // Filtered again here, since a body in the list has at least one child the mask excludes.
      // The range check keeps an entry without a valid compound index from reaching getChildShape.
      if (!filter.accepts(c) || c->child < 0 || c->child >= compound->getNumChildShapes()) continue;
      btCollisionObject part;
      part.setCollisionShape(const_cast<btCollisionShape*>(compound->getChildShape(c->child)));
      // The child's transform is relative to the body, so the body's world transform goes on the
      // left.
      part.setWorldTransform(obj->getWorldTransform() * compound->getChildTransform(c->child));
      part.setUserIndex(kOwnObject);
      part.setUserPointer(c);
      filter.count(1);
      test(part);
    }
  }
}

// For a compound hit Bullet puts the child's index in the triangle field. For a mesh it is a real
// triangle number, which does no harm because resolve() ignores the index on own objects. Without
// shape info the result is -1, which resolve() turns into null for a body.
int child_of(const btCollisionWorld::LocalShapeInfo* info) {
  return info ? info->m_triangleIndex : -1;
}

// Gives a unit normal in world space. A local normal is rotated by the object's basis, and one of
// zero length is replaced by the reverse of the query direction. A normal of (0,0,1) met by a
// query going along (0,0,1) comes back as (0,0,-1).
glm::vec3 facing(const btVector3& normal, const btCollisionObject* obj, bool in_world,
                 const glm::vec3& direction) {
  glm::vec3 n = to_glm(in_world ? normal : obj->getWorldTransform().getBasis() * normal);
  const float len = glm::length(n);
  n = len > 0.f ? n / len : -direction;
  // Triangles are hit from either side; the normal always faces the query.
  return glm::dot(n, direction) > 0.f ? -n : n;
}

// `fraction` runs from 0 at the start of the query to 1 at its limit. Rays leave `point` at zero,
// since their hit point follows from the fraction; sweeps fill it from Bullet's contact.
struct Candidate {
  ColliderEntry* entry;
  float fraction;
  glm::vec3 normal;
  glm::vec3 point;
};

// With `all` set, the closest fraction stays at its initial value, so Bullet does not cut off
// farther objects. Otherwise each accepted hit lowers it and `hits` holds at most one candidate.
struct RayCollector : btCollisionWorld::RayResultCallback {
  RayCollector(const Physics& p, const Filter& f, bool every, const glm::vec3& dir)
      : physics(p), filter(f), all(every), direction(dir) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return filter.admits(proxy, partial);
  }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normal_in_world) override;

  const Physics& physics;
  Filter filter;
  bool all;
  glm::vec3 direction;
  std::vector<Candidate> hits;
  // Mutable because Bullet declares needsCollision const, yet that is where partly admitted bodies
  // are found.
  mutable std::vector<const btCollisionObject*> partial;
};

// Whether the sweep's sphere, where it starts, already overlaps a collider: Bullet reports
// such colliders at distance 0 and they are passed through. Asked only of the objects the
// sweep reports, each once, so that a sweep that starts clear pays for no contact test.
struct StartOverlap {
  StartOverlap(const Physics& p, btCollisionWorld& w, const Filter& f, const glm::vec3& center,
               float radius)
      : physics(p), world(w), filter(f), sphere(radius) {
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), to_bt(center)));
  }
  // The probe holds a pointer to this object's own sphere, so a copy would point into the
  // original.
  StartOverlap(const StartOverlap&) = delete;
  StartOverlap& operator=(const StartOverlap&) = delete;

  bool contains(const ColliderEntry* e, const btCollisionObject* hit_object);

  const Physics& physics;
  btCollisionWorld& world;
  Filter filter;
  btSphereShape sphere;
  btCollisionObject probe;
  // Objects are told apart by their entry: a part stands in for its body only for one test.
  std::vector<const void*> tested;
  // Ids of the colliders found overlapping the start, gathered over every object tested so far.
  std::vector<uint64_t> inside;
};

// Collects sweep hits: the nearest one in `best`, or with `all` one per collider in `hits`. It
// holds StartOverlap by reference, so that object must be created first and outlive it.
struct SweepCollector : btCollisionWorld::ConvexResultCallback {
  SweepCollector(const Physics& p, const Filter& f, StartOverlap& start, const glm::vec3& dir,
                 bool every = false)
      : physics(p), filter(f), excluded(start), direction(dir), all(every) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return filter.admits(proxy, partial);
  }

  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normal_in_world) override;

  const Physics& physics;
  Filter filter;
  StartOverlap& excluded;
  glm::vec3 direction;
  bool all;
  std::optional<Candidate> best;
  std::vector<Candidate> hits;  // every collider, nearest contact each (all)
  mutable std::vector<const btCollisionObject*> partial;
};

// Gathers the ids of colliders that touch the probe. Bullet reports contact points, not objects,
// so an id can appear several times; a caller that needs a set must remove the repeats.
struct OverlapCollector : btCollisionWorld::ContactResultCallback {
  OverlapCollector(const Physics& p, const Filter& f, const btCollisionObject* probe_object)
      : physics(p), filter(f), probe(probe_object) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return filter.admits(proxy, partial);
  }

  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                           const btCollisionObjectWrapper* w1, int, int i1) override;

  const Physics& physics;
  Filter filter;
  const btCollisionObject* probe;
  std::vector<uint64_t> ids;
  mutable std::vector<const btCollisionObject*> partial;
};

}  // namespace

// The physics service resolves hits to entries for the collectors.
struct QueryFilter {
  static ColliderEntry* resolve(const Physics& p, const btCollisionObject* obj, int child) {
    return p.resolve(obj, child);
  }
};

namespace {

btScalar RayCollector::addSingleResult(btCollisionWorld::LocalRayResult& r, bool in_world) {
  ColliderEntry* e =
      QueryFilter::resolve(physics, r.m_collisionObject, child_of(r.m_localShapeInfo));
  // A hit that resolves to no entry, or to one the filter refuses, leaves the fraction as it was,
  // so it cannot hide something behind it.
  if (!filter.accepts(e)) return m_closestHitFraction;
  const glm::vec3 n = facing(r.m_hitNormalLocal, r.m_collisionObject, in_world, direction);
  if (all) {
    // A mesh reports every triangle the ray crosses; each collider counts once, nearest.
    auto it =
        std::find_if(hits.begin(), hits.end(), [&](const Candidate& c) { return c.entry == e; });
    // If a mesh is crossed at 0.7 and then reported again at 0.3, its single candidate ends up
    // with 0.3 and the normal that belongs to it.
    if (it == hits.end())
      hits.push_back({e, r.m_hitFraction, n, {}});
    else if (r.m_hitFraction < it->fraction)
      *it = {e, r.m_hitFraction, n, {}};
  } else if (r.m_hitFraction <= m_closestHitFraction) {
    hits.assign(1, {e, r.m_hitFraction, n, {}});
    // The lowered fraction also carries over to the parts tested after the world pass. With a
    // world hit at 0.4, a part at 0.6 cannot replace it, while one at 0.2 does.
    m_closestHitFraction = r.m_hitFraction;
  }
  m_collisionObject = r.m_collisionObject;
  return m_closestHitFraction;
}

btScalar SweepCollector::addSingleResult(btCollisionWorld::LocalConvexResult& r, bool in_world) {
  ColliderEntry* e =
      QueryFilter::resolve(physics, r.m_hitCollisionObject, child_of(r.m_localShapeInfo));
  // The filter comes first because contains() reads the entry's id and must not be given null. A
  // collider the sphere starts in is dropped without touching the fraction, so the sweep goes on
  // to whatever lies beyond it.
  if (!filter.accepts(e) || excluded.contains(e, r.m_hitCollisionObject))
    return m_closestHitFraction;
  if (all) {
    // The fraction is left alone, so that Bullet goes on reporting what lies farther on.
    const Candidate c{e, r.m_hitFraction,
                      facing(r.m_hitNormalLocal, r.m_hitCollisionObject, in_world, direction),
                      to_glm(r.m_hitPointLocal)};
    auto it =
        std::find_if(hits.begin(), hits.end(), [&](const Candidate& h) { return h.entry == e; });
    if (it == hits.end())
      hits.push_back(c);
    else if (c.fraction < it->fraction)
      *it = c;
    return m_closestHitFraction;
  }
  if (r.m_hitFraction <= m_closestHitFraction) {
    best = Candidate{e, r.m_hitFraction,
                     facing(r.m_hitNormalLocal, r.m_hitCollisionObject, in_world, direction),
                     to_glm(r.m_hitPointLocal)};  // Bullet's "local" point is in world space
    m_closestHitFraction = r.m_hitFraction;
  }
  return m_closestHitFraction;
}

btScalar OverlapCollector::addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0,
                                           int, int i0, const btCollisionObjectWrapper* w1, int,
                                           int i1) {
  // The distance is negative when the shapes penetrate. A gap of 0.00005 still counts as touching,
  // while one of 0.001 does not.
  if (cp.getDistance() > kOverlapSlop) return 0.f;
  // Bullet may put the probe on either side.
  const bool probe_first = w0->getCollisionObject() == probe;
  const btCollisionObject* other =
      probe_first ? w1->getCollisionObject() : w0->getCollisionObject();
  // The child index has to come from the same side as the other object; the probe's own index
  // would name the wrong child.
  ColliderEntry* e = QueryFilter::resolve(physics, other, probe_first ? i1 : i0);
  if (filter.accepts(e)) ids.push_back(e->id);
  return 0.f;
}

// Tells whether the collider overlaps the sphere at its starting place. The first question about
// an object runs the contact test and stores the ids it finds; later ones for the same object,
// such as further triangles of a mesh, are answered from those ids.
bool StartOverlap::contains(const ColliderEntry* e, const btCollisionObject* hit_object) {
  // A whole body is tested as Bullet's world test would have, all admitted parts at once.
  const void* key = hit_object->getUserPointer();
  // The key is the user pointer, not the object's address, because temporary parts can reuse an
  // address while their entries differ.
  if (std::find(tested.begin(), tested.end(), key) == tested.end()) {
    tested.push_back(key);
    // What the world's broadphase would have passed over costs no contact test.
    if (const btBroadphaseProxy* proxy = hit_object->getBroadphaseHandle()) {
      // A box that misses the sphere's box ends the matter with no overlap. The key is already in
      // `tested`, so later calls go straight to the lookup and find nothing. A stand-alone part
      // has no broadphase proxy and skips this check.
      btVector3 lo, hi;
      sphere.getAabb(probe.getWorldTransform(), lo, hi);
      if (!TestAabbAgainstAabb2(lo, hi, proxy->m_aabbMin, proxy->m_aabbMax)) return false;
    }
    // A body arrives here as a whole object only when the filter admitted all its children, so its
    // full child count is right. Parts of a partly admitted body arrive as own objects and count
    // as one each.
    filter.count(hit_object->getUserIndex() == kBodyObject
                     ? static_cast<const BodyEntry*>(key)->children.size()
                     : 1);
    OverlapCollector collector(physics, filter, &probe);
    world.contactPairTest(&probe, const_cast<btCollisionObject*>(hit_object), collector);
    inside.insert(inside.end(), collector.ids.begin(), collector.ids.end());
  }
  return std::find(inside.begin(), inside.end(), e->id) != inside.end();
}

}  // namespace

// Maps a Bullet object back to its collider. An own object answers directly and ignores `child`.
// For a body, `child` indexes `children`, which must therefore stay in the compound's order.
// Objects with another tag, and indices out of range, give null.
ColliderEntry* Physics::resolve(const void* bullet_object, int child) const {
  const auto* obj = static_cast<const btCollisionObject*>(bullet_object);
  if (obj->getUserIndex() == kOwnObject) return static_cast<ColliderEntry*>(obj->getUserPointer());
  if (obj->getUserIndex() != kBodyObject) return nullptr;
  const auto* body = static_cast<const BodyEntry*>(obj->getUserPointer());
  if (child < 0 || child >= static_cast<int>(body->children.size())) return nullptr;
  return body->children[child];
}

// Turns the caller's range into a finite length; a negative one becomes 0. An infinite range is
// measured from the broadphase bounds: with bounds from -10 to 10 on each axis and the origin at
// (5,0,0), the farthest offsets are (15,10,10), so the limit is about 20.6 + 1 = 21.6.
float Physics::query_limit(const glm::vec3& origin, float max_distance) const {
  if (std::isfinite(max_distance)) return std::max(0.f, max_distance);
  // Bullet needs an end point: just past the farthest corner of everything there is.
  btVector3 lo, hi;
  bt_->broadphase.getBroadphaseAabb(lo, hi);
  const glm::vec3 far = glm::max(glm::abs(origin - to_glm(lo)), glm::abs(origin - to_glm(hi)));
  return glm::length(far) + 1.f;
}

namespace {

// Runs the world pass first, which fills the collector's `partial`, then the parts. rayTestSingle
// does not go through needsCollision, so the list does not change while it is being walked.
void cast_ray(btCollisionWorld& world, const glm::vec3& from, const glm::vec3& to,
              RayCollector& collector) {
  world.rayTest(to_bt(from), to_bt(to), collector);
  const btTransform a(btQuaternion::getIdentity(), to_bt(from));
  const btTransform b(btQuaternion::getIdentity(), to_bt(to));
  test_parts(collector.partial, collector.filter, [&](btCollisionObject& part) {
    btCollisionWorld::rayTestSingle(a, b, &part, part.getCollisionShape(), part.getWorldTransform(),
                                    collector);
  });
}

// Same two passes as cast_ray, for a sphere. The sphere does not turn on its way, since the
// callers pass identity rotations at both ends.
void sweep_sphere(btCollisionWorld& world, const btSphereShape& sphere, const btTransform& from,
                  const btTransform& to, SweepCollector& collector) {
  world.convexSweepTest(&sphere, from, to, collector);
  const btScalar allowed = world.getDispatchInfo().m_allowedCcdPenetration;
  test_parts(collector.partial, collector.filter, [&](btCollisionObject& part) {
    btCollisionWorld::objectQuerySingle(&sphere, from, to, &part, part.getCollisionShape(),
                                        part.getWorldTransform(), collector, allowed);
  });
}

}  // namespace

Rigidbody* RaycastHit::rigidbody() const {
  return collider ? collider->attached_rigidbody() : nullptr;
}

std::vector<RaycastHit> Physics::raycast_all(const glm::vec3& origin, const glm::vec3& direction,
                                             float max_distance, LayerMask layers,
                                             QueryTriggers triggers) {
  const float len = glm::length(direction);
  // Written as a negated comparison so that a NaN length fails it too. A zero or overflowing
  // direction also returns no hits, before any sync or division.
  if (!(len > 0.f) || !std::isfinite(len)) return {};
  sync();
  const glm::vec3 dir = direction / len;
  const float limit = query_limit(origin, max_distance);
  const glm::vec3 end = origin + dir * limit;
  record(PhysicsCall::Kind::RayAll, origin, dir, 0.f, limit, layers, triggers);
  RayCollector collector(*this, Filter{layers, triggers, &narrow_tests_}, true, dir);
  cast_ray(bt_->world, origin, end, collector);
  std::vector<RaycastHit> out;
  // With a limit of 50 and a fraction of 0.2, the hit lies 10 units along the unit direction,
  // however long the caller's vector was.
  for (const Candidate& c : collector.hits)
    out.push_back(
        {c.entry->collider, origin + dir * (limit * c.fraction), c.normal, limit * c.fraction});
  // Bullet reports hits in the order it visits its tree, not by distance. Hits at equal distance
  // keep the order in which they were collected.
  std::stable_sort(out.begin(), out.end(), [](const RaycastHit& a, const RaycastHit& b) {
    return a.distance < b.distance;
  });
  return out;
}

std::optional<RaycastHit> Physics::raycast(const glm::vec3& origin, const glm::vec3& direction,
                                           float max_distance, LayerMask layers,
                                           QueryTriggers triggers) {
  const float len = glm::length(direction);
  if (!(len > 0.f) || !std::isfinite(len)) return std::nullopt;
  sync();
  const glm::vec3 dir = direction / len;
  const float limit = query_limit(origin, max_distance);
  record(PhysicsCall::Kind::Ray, origin, dir, 0.f, limit, layers, triggers);
  RayCollector collector(*this, Filter{layers, triggers, &narrow_tests_}, false, dir);
  cast_ray(bt_->world, origin, origin + dir * limit, collector);
  if (collector.hits.empty()) return std::nullopt;
  // In nearest mode each better hit replaces the last, so the first element is the only one.
  const Candidate& c = collector.hits.front();
  return RaycastHit{c.entry->collider, origin + dir * (limit * c.fraction), c.normal,
                    limit * c.fraction};
}

std::optional<RaycastHit> Physics::linecast(const glm::vec3& from, const glm::vec3& to,
                                            LayerMask layers, QueryTriggers triggers) {
  const glm::vec3 d = to - from;
  // The segment's length serves as the range: from (0,0,0) to (0,3,4) nothing beyond 5 units is
  // found. Equal points give a zero direction, which raycast answers with no hit.
  return raycast(from, d, glm::length(d), layers, triggers);
}

// Does not sync, so the caller must have done it. Parts of partly admitted bodies are tested
// against the same probe after the world pass.
std::vector<uint64_t> Physics::overlapping_ids(const glm::vec3& center, float radius,
                                               LayerMask layers, QueryTriggers triggers) {
  // A zero or negative radius is tested as a tiny sphere, which makes the query act as a point
  // test.
  btSphereShape sphere(std::max(radius, 1e-4f));
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), to_bt(center)));
  OverlapCollector collector(*this, Filter{layers, triggers, &narrow_tests_}, &probe);
  bt_->world.contactTest(&probe, collector);
  test_parts(collector.partial, collector.filter, [&](btCollisionObject& part) {
    bt_->world.contactPairTest(&probe, &part, collector);
  });
  // Sorting brings repeats together for unique() and gives an order that does not depend on
  // Bullet's traversal: 7, 3, 7 becomes 3, 7.
  std::sort(collector.ids.begin(), collector.ids.end());
  collector.ids.erase(std::unique(collector.ids.begin(), collector.ids.end()), collector.ids.end());
  return collector.ids;
}

std::vector<Collider*> Physics::overlap_sphere(const glm::vec3& center, float radius,
                                               LayerMask layers, QueryTriggers triggers) {
  sync();
  record(PhysicsCall::Kind::Overlap, center, {}, radius, 0.f, layers, triggers);
  std::vector<Collider*> out;
  // The ids were read from entries within this same call, so at() is expected to find each one.
  // The colliders come out in ascending id order.
  for (uint64_t id : overlapping_ids(center, radius, layers, triggers))
    out.push_back(by_id_.at(id)->collider);
  return out;
}

std::optional<RaycastHit> Physics::sphere_cast(const glm::vec3& origin, float radius,
                                               const glm::vec3& direction, float max_distance,
                                               LayerMask layers, QueryTriggers triggers) {
  const float len = glm::length(direction);
  if (!(len > 0.f) || !std::isfinite(len)) return std::nullopt;
  sync();
  const glm::vec3 dir = direction / len;
  const float r = std::max(radius, 1e-4f);
  const float limit = query_limit(origin, max_distance);
  btSphereShape sphere(r);
  record(PhysicsCall::Kind::SphereCast, origin, dir, r, limit, layers, triggers);
  const Filter filter{layers, triggers, &narrow_tests_};
  // Uses the sweep's own origin, radius and filter, so that what counts as a starting overlap
  // matches what the sweep can report. Nothing is tested until the sweep reports its first object.
  StartOverlap inside(*this, bt_->world, filter, origin, r);
  SweepCollector collector(*this, filter, inside, dir);
  const btTransform from(btQuaternion::getIdentity(), to_bt(origin));
  const btTransform to(btQuaternion::getIdentity(), to_bt(origin + dir * limit));
  sweep_sphere(bt_->world, sphere, from, to, collector);
  if (!collector.best) return std::nullopt;
  const Candidate& c = *collector.best;
  // The distance is how far the sphere's centre travelled, while the point is where the surfaces
  // meet. A sphere of radius 0.5 moving along x from 0 towards a wall at x = 10 gives a distance
  // near 9.5 and a point near x = 10.
  return RaycastHit{c.entry->collider, c.point, c.normal, limit * c.fraction};
}

std::vector<RaycastHit> Physics::sphere_cast_all(const glm::vec3& origin, float radius,
                                                 const glm::vec3& direction, float max_distance,
                                                 LayerMask layers, QueryTriggers triggers) {
  const float len = glm::length(direction);
  if (!(len > 0.f) || !std::isfinite(len)) return {};
  sync();
  const glm::vec3 dir = direction / len;
  const float r = std::max(radius, 1e-4f);
  const float limit = query_limit(origin, max_distance);
  btSphereShape sphere(r);
  record(PhysicsCall::Kind::SphereCastAll, origin, dir, r, limit, layers, triggers);
  const Filter filter{layers, triggers, &narrow_tests_};
  StartOverlap inside(*this, bt_->world, filter, origin, r);
  // The last argument selects the mode that keeps each collider's nearest contact and leaves the
  // fraction alone. Colliders the sphere starts in are left out here as well.
  SweepCollector collector(*this, filter, inside, dir, true);
  const btTransform from(btQuaternion::getIdentity(), to_bt(origin));
  const btTransform to(btQuaternion::getIdentity(), to_bt(origin + dir * limit));
  sweep_sphere(bt_->world, sphere, from, to, collector);
  std::vector<RaycastHit> out;
  for (const Candidate& c : collector.hits)
    out.push_back({c.entry->collider, c.point, c.normal, limit * c.fraction});
  // Collected in traversal order with the parts of partly admitted bodies last, so the hits have
  // to be sorted by distance before they are returned.
  std::stable_sort(out.begin(), out.end(), [](const RaycastHit& a, const RaycastHit& b) {
    return a.distance < b.distance;
  });
  return out;
}

}  // namespace zx
