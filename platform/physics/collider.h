#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "platform/scene/describe.h"

namespace zx {

class Rigidbody;
struct ColliderEntry;

// An axis-aligned box in world space.
struct Bounds {
  glm::vec3 min{0.f};
  glm::vec3 max{0.f};

  glm::vec3 center() const { return (min + max) * 0.5f; }
  glm::vec3 size() const { return max - min; }
  glm::vec3 extents() const { return (max - min) * 0.5f; }
  float top() const { return max.y; }
  float bottom() const { return min.y; }
  bool contains(const glm::vec3& p) const;
};

// A collider's shape in its object's space, before the object's scale. One description feeds
// the physics world, the bounds and the triangles handed to navigation.
struct ColliderShape {
  enum class Kind { Box, Sphere, Capsule, Mesh };
  Kind kind = Kind::Box;
  glm::vec3 center{0.f};
  glm::vec3 size{1.f};                               // box
  float radius = 0.5f;                               // sphere, capsule
  float height = 2.f;                                // capsule, end to end
  int axis = 1;                                      // capsule: 0 x, 1 y, 2 z
  const std::vector<glm::vec3>* vertices = nullptr;  // mesh
  const std::vector<int>* indices = nullptr;         // mesh, three per triangle
  unsigned revision = 0;                             // mesh: bumped on every new mesh

  bool operator==(const ColliderShape&) const = default;
};

// Base of the shapes that take part in physics. Without a Rigidbody on its object or an
// ancestor a collider is static; under one it moves with that body. A trigger reports
// overlaps and never pushes. Its layer is its object's layer.
//
// Shape fields may be changed at any time through their setters, which tell the physics world;
// it follows before its next step or query.
class Collider : public Component {
 public:
  bool is_trigger() const { return is_trigger_; }
  void set_trigger(bool trigger);

  ~Collider() override;

  virtual ColliderShape shape() const = 0;

  // World-space box around the shape, from the current transform.
  Bounds bounds() const;
  // The nearest enabled Rigidbody on this object or an ancestor that is active in the scene.
  Rigidbody* attached_rigidbody() const;

  void on_enable() override;
  void on_disable() override;

 protected:
  template <class C>
  static void describe_collider(Describe<C>& d) {
    d.field("is_trigger", static_cast<bool (C::*)() const>(&C::is_trigger),
            static_cast<void (C::*)(bool)>(&C::set_trigger));
  }
  // Tells the physics world that the shape changed.
  void shape_changed();
  // Sets a shape field, telling the physics world when the value is new.
  template <class F>
  void set_shape_field(F& field, const F& value) {
    if (field == value) return;
    field = value;
    shape_changed();
  }

 private:
  friend class Physics;
  bool is_trigger_ = false;
  ColliderEntry* entry_ = nullptr;  // the physics world's record while enabled there
};

// A contact that began in the last physics step, as seen from one side.
struct Collision {
  Collider* other = nullptr;        // the collider touched
  Rigidbody* other_body = nullptr;  // the body it belongs to, if any
  glm::vec3 point{0.f};             // world space
  glm::vec3 normal{0.f, 1.f, 0.f};  // unit, pointing from the other collider toward this one
  // Velocity of the other side minus this side's, just before the step.
  glm::vec3 relative_velocity{0.f};
};

}  // namespace zx
