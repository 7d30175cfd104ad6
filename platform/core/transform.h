#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace zx {

class Object;

enum class Space { Self, World };

// Hears that a transform's world pose, parent or object layer may have changed: its own, or
// through an ancestor's. Services that mirror transforms (physics) keep up through this
// instead of comparing poses every frame. Called on every change, repeats included.
class TransformListener {
 public:
  virtual void transform_changed() = 0;

 protected:
  ~TransformListener() = default;
};

// Works out where a transform stands only once something reads it: a gun on a bone is not
// moved every frame when nothing looks at it.
class TransformPlacer {
 public:
  // The transform's local position and rotation, as of the moment it was deferred to.
  virtual void place(glm::vec3& local_position, glm::quat& local_rotation) = 0;

 protected:
  ~TransformPlacer() = default;
};

// Position, rotation and scale of an object relative to its parent, and the hierarchy.
class Transform {
 public:
  explicit Transform(Object& owner) : object_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  Object& object() const { return object_; }

  const glm::vec3& local_position() const {
    settle();
    return local_position_;
  }
  const glm::quat& local_rotation() const {
    settle();
    return local_rotation_;
  }
  const glm::vec3& local_scale() const {
    settle();
    return local_scale_;
  }
  void set_local_position(const glm::vec3& p) {
    settle();
    local_position_ = p;
    changed();
  }
  void set_local_rotation(const glm::quat& r);
  void set_local_scale(const glm::vec3& s) {
    settle();
    local_scale_ = s;
    changed();
  }

  // The transform has moved, but `p` works out where only when it is next read or written
  // (its descendants' world poses included). The listeners hear of it now. A later deferral
  // replaces this one; `settle_deferred` places it at once.
  void defer_to(TransformPlacer& p) {
    deferred_ = &p;
    changed();
  }
  void settle_deferred() { settle(); }
  bool deferred_to(const TransformPlacer& p) const { return deferred_ == &p; }
  glm::vec3 local_euler_angles() const;
  void set_local_euler_angles(const glm::vec3& degrees);

  glm::vec3 position() const;
  void set_position(const glm::vec3& p);
  glm::quat rotation() const;
  void set_rotation(const glm::quat& r);
  glm::vec3 euler_angles() const;
  void set_euler_angles(const glm::vec3& degrees);
  glm::vec3 lossy_scale() const;
  void set_position_and_rotation(const glm::vec3& p, const glm::quat& r);

  glm::vec3 forward() const;
  glm::vec3 right() const;
  glm::vec3 up() const;
  void set_forward(const glm::vec3& f);

  glm::mat4 local_matrix() const;
  glm::mat4 local_to_world() const;
  glm::mat4 world_to_local() const;
  glm::vec3 transform_point(const glm::vec3& p) const;
  glm::vec3 inverse_transform_point(const glm::vec3& p) const;
  glm::vec3 transform_direction(const glm::vec3& d) const;  // rotation only
  glm::vec3 inverse_transform_direction(const glm::vec3& d) const;
  glm::vec3 transform_vector(const glm::vec3& v) const;  // rotation and scale

  void look_at(const glm::vec3& target, const glm::vec3& up = {0, 1, 0});
  void translate(const glm::vec3& delta, Space space = Space::Self);
  void rotate(const glm::vec3& euler_degrees, Space space = Space::Self);
  void rotate_around(const glm::vec3& point, const glm::vec3& axis, float degrees);

  Transform* parent() const { return parent_; }
  // Re-parents; with keep_world_pose the world position, rotation and (as far as it can)
  // scale stay as they were.
  void set_parent(Transform* parent, bool keep_world_pose = true);
  Transform* root();
  size_t child_count() const { return children_.size(); }
  Transform* child(size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
  const std::vector<Transform*>& children() const { return children_; }
  // "A/B/C" below this transform.
  Transform* find(std::string_view path) const;
  bool is_child_of(const Transform& other) const;
  size_t sibling_index() const;
  void set_as_last_sibling();
  void set_as_first_sibling();

  // A listener stays until removed; remove it before it goes, while the hierarchy stands.
  void add_listener(TransformListener& l);
  void remove_listener(TransformListener& l);
  // Listeners call this once they have taken what they heard: until then a subtree that has
  // told them of a change does not tell them again.
  static void listeners_caught_up() { ++tell_round_; }

 private:
  friend class World;
  friend class Object;
  void detach();
  // Tells the listeners of this transform and of everything below it.
  void changed() {
    if (listened_below_ > 0 && told_in_ != tell_round_) tell_subtree();
  }
  void tell_subtree();
  void tell_own();
  void count_listeners(int delta);  // on this transform and its ancestors
  void settle() const {
    if (deferred_) const_cast<Transform*>(this)->place_deferred();
  }
  void place_deferred();

  Object& object_;
  glm::vec3 local_position_{0.f};
  glm::quat local_rotation_{1.f, 0.f, 0.f, 0.f};
  glm::vec3 local_scale_{1.f};
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  std::vector<TransformListener*> listeners_;
  TransformPlacer* deferred_ = nullptr;
  int listened_below_ = 0;  // listeners on this transform and its descendants
  uint64_t told_in_ = 0;    // the round in which this subtree last told its listeners
  static inline uint64_t tell_round_ = 1;
};

}  // namespace zx
