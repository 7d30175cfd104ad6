#pragma once

#include <glm/glm.hpp>

#include "platform/core/ref.h"
#include "platform/scene/describe.h"

namespace zx {

class Rigidbody;
struct JointEntry;

// Everything the physics world needs to build a joint.
struct JointSettings {
  enum class Kind { Hinge, ConeTwist };
  Kind kind = Kind::Hinge;
  Rigidbody* connected = nullptr;
  glm::vec3 anchor{0.f};
  glm::vec3 axis{1.f, 0.f, 0.f};
  glm::vec3 swing_axis{0.f, 1.f, 0.f};
  bool enable_collision = false;
  bool use_limits = false;
  float low = 0.f, high = 0.f;                    // hinge, degrees
  float swing1 = 0.f, swing2 = 0.f, twist = 0.f;  // cone twist, degrees
  bool operator==(const JointSettings&) const = default;
};

// Ties the Rigidbody on this object to `connected_body`, or to a fixed point in the world
// when that is empty. The anchor and axes are in this object's space; the joint is built at
// the pose both bodies have when it is enabled (and again whenever either body is rebuilt).
// The fields are read when the joint is built; after changing them on an enabled joint, call
// settings_changed() so that the physics world compares them before its next step or query.
class Joint : public Component {
 public:
  Ref<Rigidbody> connected_body;
  glm::vec3 anchor{0.f};
  glm::vec3 axis{1.f, 0.f, 0.f};
  bool enable_collision = false;  // between the two bodies

  ~Joint() override;
  void on_enable() override;
  void on_disable() override;

  virtual JointSettings settings() const = 0;
  void settings_changed();

 protected:
  JointSettings common_settings(JointSettings::Kind kind) const;
  template <class C>
  static void describe_joint(Describe<C>& d) {
    d.template field<Ref<Rigidbody>>("connected_body", &Joint::connected_body)
        .template field<glm::vec3>("anchor", &Joint::anchor)
        .template field<glm::vec3>("axis", &Joint::axis)
        .template field<bool>("enable_collision", &Joint::enable_collision);
  }

 private:
  friend class Physics;
  JointEntry* entry_ = nullptr;
};

}  // namespace zx
