#pragma once

// The physics world's own records of colliders, bodies and joints. Internal to the service.

#include <cstdint>
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/transform.h"
#include "platform/physics/collider.h"
#include "platform/physics/joint.h"
#include "platform/physics/shapes.h"

namespace zx {

class Physics;
class Rigidbody;

inline btVector3 to_bt(const glm::vec3& v) {
  return {v.x, v.y, v.z};
}
inline glm::vec3 to_glm(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
inline btQuaternion to_bt(const glm::quat& q) {
  return {q.x, q.y, q.z, q.w};
}
inline glm::quat to_glm(const btQuaternion& q) {
  return {q.w(), q.x(), q.y(), q.z()};
}
inline btTransform to_bt(const glm::vec3& p, const glm::quat& q) {
  return btTransform(to_bt(glm::normalize(q)), to_bt(p));
}

// The local poses of a transform and its ancestors (up to, not including, `stop`): tells
// cheaply whether anything moved it, without building matrices.
class TransformStamp {
 public:
  void capture(const Transform& t, const Transform* stop = nullptr);
  bool matches(const Transform& t, const Transform* stop = nullptr) const;

 private:
  struct Level {
    const void* transform;  // identity only, never followed
    glm::vec3 position;
    glm::quat rotation;
    glm::vec3 scale;
  };
  std::vector<Level> levels_;
  bool valid_ = false;
};

// What Bullet's objects point back to.
enum BulletTag : int { kOwnObject = 1, kBodyObject = 2 };

struct BodyEntry;

// Colliders and bodies hear of moves and edits and wait in the service's change list until its
// next sync; `queued` keeps them there once.
struct ColliderEntry final : TransformListener {
  void transform_changed() override;
  Physics* physics = nullptr;
  Transform* watched = nullptr;  // the collider's transform, while listened to
  bool queued = false;
  uint64_t id = 0;
  Collider* collider = nullptr;  // alive as long as the entry: the entry goes when it goes
  Ref<Collider> ref;
  ColliderShape shape;   // as built
  glm::vec3 scale{1.f};  // lossy scale baked into the shape
  int layer = 0;
  bool trigger = false;
  bool stale = true;  // shape must be rebuilt before placing
  bool placed = false;
  BodyEntry* body = nullptr;  // the body it belongs to
  bool in_compound = false;   // a solid part of its body's shape, else an own object
  int child = -1;             // index in the body's compound
  std::unique_ptr<btCollisionShape> bt_shape;
  std::unique_ptr<MeshStorage> mesh;
  std::unique_ptr<btCollisionObject> object;  // own object: static, trigger or mesh
  TransformStamp stamp;
  float volume = 0.f;
};

struct BodyProps {
  float mass = 1.f, drag = 0.f, angular_drag = 0.f;
  bool use_gravity = true, kinematic = false, freeze_x = false, freeze_y = false, freeze_z = false;
  float sleep_linear = 0.1f, sleep_angular = 0.1f;
  bool operator==(const BodyProps&) const = default;
};
BodyProps props_of(const Rigidbody& b);

struct BodyEntry final : TransformListener {
  void transform_changed() override;
  Physics* physics = nullptr;
  Transform* watched = nullptr;
  bool queued = false;
  bool props_dirty = false;  // a field was set since the body last took them
  uint64_t id = 0;
  Rigidbody* body = nullptr;
  Ref<Rigidbody> ref;
  std::unique_ptr<btRigidBody> rb;
  std::unique_ptr<btCollisionShape> shape;             // compound, or empty without solid colliders
  std::vector<ColliderEntry*> children;                // solid colliders, in compound order
  btTransform principal = btTransform::getIdentity();  // body frame in the object's frame
  BodyProps props;
  glm::vec3 scale{1.f};
  int layer = 0;
  int depth = 0;  // in the hierarchy: parents write back before children
  bool needs_rebuild = true;
  bool in_world = false;
  TransformStamp stamp;
  glm::vec3 pre_step_velocity{0.f};
  glm::vec3 angular_acceleration{0.f};  // for the next step

  bool dynamic() const { return !props.kinematic; }
};

struct JointEntry {
  bool queued = false;  // a field was set: compared at the next sync
  uint64_t id = 0;
  Joint* joint = nullptr;
  JointSettings settings;
  BodyEntry* a = nullptr;
  BodyEntry* b = nullptr;
  std::unique_ptr<btTypedConstraint> constraint;
  // The joint's frame relative to each object (b: the world when fixed), from its first build.
  btTransform frame_a = btTransform::getIdentity();
  btTransform frame_b = btTransform::getIdentity();
  bool has_frames = false;
  bool dirty = true;
};

// Broadphase pairing rules: layers, ignored pairs, static never against static.
struct OverlapFilter : btOverlapFilterCallback {
  explicit OverlapFilter(const Physics& p) : physics(p) {}
  bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;
  const Physics& physics;
};

// Bullet's world and what it is made of.
struct BulletScene {
  explicit BulletScene(const Physics& p);
  ~BulletScene();
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  OverlapFilter filter;
};

}  // namespace zx
