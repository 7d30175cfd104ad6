#pragma once

#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/math.h"
#include "platform/core/world.h"
#include "platform/physics/layer_matrix.h"
#include "platform/physics/rigidbody.h"

class btDiscreteDynamicsWorld;

namespace zx {

class Collider;
class Joint;
struct ColliderEntry;
struct BodyEntry;
struct JointEntry;
struct BulletScene;
class ContactTracker;
struct PhysicsCallback;

// Whether a query reports trigger colliders.
enum class QueryTriggers { Ignore, Collide };

// One call the service made into Bullet, as a benchmark records it to make the same call
// straight on the library. Queries carry the limit they ran with; a step carries its time.
struct PhysicsCall {
  enum class Kind { Step, Ray, RayAll, SphereCast, SphereCastAll, Overlap };
  Kind kind = Kind::Step;
  glm::vec3 origin{0.f};
  glm::vec3 direction{0.f};  // unit
  float radius = 0.f;
  float distance = 0.f;  // the query's limit, or the step's time
  LayerMask layers = LayerMask::everything();
  QueryTriggers triggers = QueryTriggers::Collide;
};

struct RaycastHit {
  Collider* collider = nullptr;
  glm::vec3 point{0.f};
  glm::vec3 normal{0.f};  // unit, facing the query
  float distance = 0.f;   // from the origin along the direction (a sphere's centre, for casts)
  Rigidbody* rigidbody() const;
};

// The physics world of one World, on Bullet. The world steps it once per fixed step with
// exactly that step's time, so a seeded headless run replays the same.
//
// Contacts need a dynamic body on one side; trigger overlaps need a Rigidbody on one side,
// kinematic ones included: static colliders never report against each other. Callbacks run
// after the step, never inside it, on enabled components of active objects: the collider's
// own object and, for a collider under a Rigidbody, the body's object too. When a collider is
// disabled or destroyed inside a trigger, the other side hears the exit at once and its own
// side at the service's next hook (unless that side is gone by then).
//
// Queries see the transforms as they are now, moved objects included, and take a layer mask,
// a distance limit and whether triggers count; the layer matrix does not apply to them.
class Physics : public Service {
 public:
  static constexpr float kNoLimit = std::numeric_limits<float>::infinity();

  // Reads physics/layers.json from the content folder when one is given.
  explicit Physics(World& world, const std::filesystem::path& content_dir = {});
  ~Physics() override;
  Physics(const Physics&) = delete;
  Physics& operator=(const Physics&) = delete;

  // The nearest hit along the ray; rays starting inside a collider do not hit it.
  std::optional<RaycastHit> raycast(const glm::vec3& origin, const glm::vec3& direction,
                                    float max_distance = kNoLimit,
                                    LayerMask layers = LayerMask::everything(),
                                    QueryTriggers triggers = QueryTriggers::Collide);
  // Every collider along the ray, once each, nearest first.
  std::vector<RaycastHit> raycast_all(const glm::vec3& origin, const glm::vec3& direction,
                                      float max_distance = kNoLimit,
                                      LayerMask layers = LayerMask::everything(),
                                      QueryTriggers triggers = QueryTriggers::Collide);
  std::optional<RaycastHit> linecast(const glm::vec3& from, const glm::vec3& to,
                                     LayerMask layers = LayerMask::everything(),
                                     QueryTriggers triggers = QueryTriggers::Collide);
  // The first collider a moving sphere touches; colliders it starts in are passed through.
  std::optional<RaycastHit> sphere_cast(const glm::vec3& origin, float radius,
                                        const glm::vec3& direction, float max_distance = kNoLimit,
                                        LayerMask layers = LayerMask::everything(),
                                        QueryTriggers triggers = QueryTriggers::Collide);
  // Every collider the moving sphere touches, once each, nearest first; colliders it starts
  // in are passed through.
  std::vector<RaycastHit> sphere_cast_all(const glm::vec3& origin, float radius,
                                          const glm::vec3& direction, float max_distance = kNoLimit,
                                          LayerMask layers = LayerMask::everything(),
                                          QueryTriggers triggers = QueryTriggers::Collide);
  // Colliders touching or inside the sphere, in the order they were enabled.
  std::vector<Collider*> overlap_sphere(const glm::vec3& center, float radius,
                                        LayerMask layers = LayerMask::everything(),
                                        QueryTriggers triggers = QueryTriggers::Collide);

  // Shapes the queries have tested past the broadphase, all told: what the layer mask lets
  // through costs a contact test, what it excludes costs none.
  uint64_t narrow_phase_tests() const { return narrow_tests_; }

  // Appends every step and query to `log` until called with nullptr.
  void record_calls(std::vector<PhysicsCall>* log) { call_log_ = log; }
  // Bullet's world underneath, for benchmarks that weigh the service against the library.
  // Every object's broadphase filter group holds the layer bits of its colliders, so that
  // Bullet's own callbacks can skip what a mask excludes.
  btDiscreteDynamicsWorld& bullet_world();

  // Stops (or restarts) contacts and overlaps between two enabled colliders, until either is
  // disabled. Colliders sharing a body's compound shape count as that body.
  void ignore_collision(Collider& a, Collider& b, bool ignore = true);
  bool collision_ignored(const Collider& a, const Collider& b) const;

  const LayerMatrix& layers() const { return layers_; }
  void set_layers_collide(int a, int b, bool collide);
  glm::vec3 gravity() const { return gravity_; }
  void set_gravity(const glm::vec3& g);

  // Brings the physics world up to date with components and transforms; queries and steps
  // do this themselves.
  void sync();

  // Service
  void fixed_step(float dt) override;
  void update(float) override { flush_deferred(); }
  void late_update(float) override { flush_deferred(); }
  void scene_unloading() override { unloading_ = true; }
  void scene_loaded() override { unloading_ = false; }

 private:
  friend class Collider;
  friend class Rigidbody;
  friend class Joint;
  friend struct RaycastHit;
  friend struct OverlapFilter;
  friend struct QueryFilter;
  friend struct ColliderEntry;
  friend struct BodyEntry;

  // Component side.
  void collider_changed(ColliderEntry& e);
  void body_changed(BodyEntry& b);
  void joint_changed(JointEntry& j);
  void collider_enabled(Collider& c);
  void collider_gone(Collider& c, bool report);
  void body_enabled(Rigidbody& b);
  void body_gone(Rigidbody& b, bool hierarchy_stands = true);
  void joint_enabled(Joint& j);
  void joint_gone(Joint& j);
  BodyEntry* ready_body(const Rigidbody& b);

  // Structure.
  void take_changes();
  void collider_change(ColliderEntry& e);
  void body_change(BodyEntry& b);
  void rebuild_structure();
  BodyEntry* find_owner(const Collider& c) const;
  void place(ColliderEntry& e, BodyEntry* owner, bool as_child);
  void unplace(ColliderEntry& e);
  void build_shape(ColliderEntry& e);
  void rebuild_body(BodyEntry& b);
  void drop_joint_constraint(JointEntry& j);
  void build_joint(JointEntry& j);
  void reinsert(ColliderEntry& e);
  void reinsert(BodyEntry& b);
  void push_own(ColliderEntry& e);
  void record(PhysicsCall::Kind kind, const glm::vec3& origin, const glm::vec3& direction,
              float radius, float distance, LayerMask layers, QueryTriggers triggers);
  void push_body(BodyEntry& b);
  void write_back();

  // Steps and callbacks.
  void flush_deferred();
  void before_step(float dt);
  bool pair_ignored(const ColliderEntry* a, const BodyEntry* ab, const ColliderEntry* b,
                    const BodyEntry* bb) const;

  // Queries.
  ColliderEntry* resolve(const void* bullet_object, int child) const;
  float query_limit(const glm::vec3& origin, float max_distance) const;
  std::vector<uint64_t> overlapping_ids(const glm::vec3& center, float radius, LayerMask layers,
                                        QueryTriggers triggers);

  World& world_;
  LayerMatrix layers_;
  glm::vec3 gravity_{0.f, -9.81f, 0.f};
  std::unique_ptr<BulletScene> bt_;
  std::unique_ptr<ContactTracker> contacts_;
  std::vector<std::unique_ptr<ColliderEntry>> colliders_;  // in id order
  std::vector<std::unique_ptr<BodyEntry>> bodies_;
  std::vector<std::unique_ptr<JointEntry>> joints_;
  std::unordered_map<uint64_t, ColliderEntry*> by_id_;
  // What moved or was edited since the last sync, each once; taken in id order, as if every
  // entry had been looked at.
  std::vector<ColliderEntry*> changed_colliders_;
  std::vector<BodyEntry*> changed_bodies_;
  std::vector<JointEntry*> changed_joints_;
  std::set<std::pair<uint64_t, uint64_t>> ignored_;
  std::vector<PhysicsCallback> deferred_;         // exits for the side of a collider that left
  std::vector<std::shared_ptr<void>> graveyard_;  // shapes kept alive until a rebuild ends
  uint64_t next_id_ = 1;
  uint64_t narrow_tests_ = 0;
  std::vector<PhysicsCall>* call_log_ = nullptr;
  bool structure_dirty_ = false;
  bool unloading_ = false;
  bool syncing_ = false;
};

}  // namespace zx
