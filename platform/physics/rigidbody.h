#pragma once

#include <glm/glm.hpp>

#include "platform/scene/describe.h"

namespace zx {

struct BodyEntry;
class Physics;

// How add_force and its kin treat their vector: a force over the next step (newtons), an
// acceleration over the next step (ignores mass), an impulse now (newton-seconds) or a change
// of velocity now (ignores mass).
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

// Makes its object and the colliders below it one moving body. A dynamic body writes its pose
// to the object after every physics step; a kinematic one follows the object's transform and
// pushes dynamic bodies out of its way. Moving a dynamic body's transform teleports it.
//
// The fields may be changed at any time through their setters; the body follows before the
// next step or query.
// Velocities and forces need the object active and the component enabled; otherwise they
// read zero and do nothing.
class Rigidbody final : public Component {
  ZX_COMPONENT(Rigidbody)
 public:
  float mass() const { return mass_; }
  void set_mass(float m) { set_field(mass_, m); }
  float drag() const { return drag_; }  // linear damping per second
  void set_drag(float d) { set_field(drag_, d); }
  float angular_drag() const { return angular_drag_; }
  void set_angular_drag(float d) { set_field(angular_drag_, d); }
  bool use_gravity() const { return use_gravity_; }
  void set_use_gravity(bool on) { set_field(use_gravity_, on); }
  bool is_kinematic() const { return is_kinematic_; }
  void set_kinematic(bool on) { set_field(is_kinematic_, on); }
  // About the world axes.
  bool freeze_rotation_x() const { return freeze_rotation_x_; }
  void set_freeze_rotation_x(bool on) { set_field(freeze_rotation_x_, on); }
  bool freeze_rotation_y() const { return freeze_rotation_y_; }
  void set_freeze_rotation_y(bool on) { set_field(freeze_rotation_y_, on); }
  bool freeze_rotation_z() const { return freeze_rotation_z_; }
  void set_freeze_rotation_z(bool on) { set_field(freeze_rotation_z_, on); }
  // Below both speeds (metres and radians per second) for two seconds, together with every
  // body it is joined to or resting on, a body sleeps: it costs the step nothing until a hit,
  // a push or a moving body touching it wakes it. The defaults are low, so that slow slides
  // and rolls go on; jointed bodies that jitter as they lie need more.
  float sleep_linear_speed() const { return sleep_linear_speed_; }
  void set_sleep_linear_speed(float v) { set_field(sleep_linear_speed_, v); }
  float sleep_angular_speed() const { return sleep_angular_speed_; }
  void set_sleep_angular_speed(float v) { set_field(sleep_angular_speed_, v); }

  ~Rigidbody() override;
  void on_enable() override;
  void on_disable() override;

  glm::vec3 velocity() const;
  void set_velocity(const glm::vec3& v);
  // Radians per second, world axes.
  glm::vec3 angular_velocity() const;
  void set_angular_velocity(const glm::vec3& w);
  glm::vec3 world_center_of_mass() const;

  void add_force(const glm::vec3& force, ForceMode mode = ForceMode::Force);
  void add_force_at_position(const glm::vec3& force, const glm::vec3& position,
                             ForceMode mode = ForceMode::Force);
  // Pushes away from `position`, fading to nothing at `radius` (0: no fading, any distance);
  // `upwards_modifier` lowers the apparent centre so that bodies also lift.
  void add_explosion_force(float force, const glm::vec3& position, float radius,
                           float upwards_modifier = 0.f, ForceMode mode = ForceMode::Force);
  void add_torque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);
  // The torque in this object's own axes.
  void add_relative_torque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);

  bool is_sleeping() const;
  void wake_up();

 private:
  friend class Physics;
  Physics* physics() const;
  template <class F>
  void set_field(F& field, F value) {
    if (field == value) return;
    field = value;
    fields_changed();
  }
  void fields_changed();

  float mass_ = 1.f;
  float drag_ = 0.f;
  float angular_drag_ = 0.05f;
  bool use_gravity_ = true;
  bool is_kinematic_ = false;
  bool freeze_rotation_x_ = false;
  bool freeze_rotation_y_ = false;
  bool freeze_rotation_z_ = false;
  float sleep_linear_speed_ = 0.1f;
  float sleep_angular_speed_ = 0.1f;
  BodyEntry* entry_ = nullptr;  // the physics world's record while enabled there
};

}  // namespace zx
