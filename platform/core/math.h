#pragma once

#include <initializer_list>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace zx {

// Space conventions: y is up, z is forward, x is right; angles in degrees at the API.
inline constexpr glm::vec3 kForward{0.f, 0.f, 1.f};
inline constexpr glm::vec3 kRight{1.f, 0.f, 0.f};
inline constexpr glm::vec3 kUp{0.f, 1.f, 0.f};

struct Color {
  float r = 1.f, g = 1.f, b = 1.f, a = 1.f;
  bool operator==(const Color&) const = default;
  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color red() { return {1, 0, 0, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
};

// A set of layers (0..31) as bits.
struct LayerMask {
  unsigned bits = 0xFFFFFFFFu;
  bool contains(int layer) const { return layer >= 0 && layer < 32 && (bits >> layer & 1u); }
  static LayerMask of(std::initializer_list<int> layers);
  static constexpr LayerMask everything() { return {0xFFFFFFFFu}; }
  static constexpr LayerMask nothing() { return {0u}; }
  bool operator==(const LayerMask&) const = default;
};

float clamp01(float v);
float lerp(float a, float b, float t);  // t clamped to 0..1
glm::vec3 lerp(const glm::vec3& a, const glm::vec3& b, float t);
float lerp_unclamped(float a, float b, float t);
float inverse_lerp(float a, float b, float v);
glm::quat slerp(const glm::quat& a, const glm::quat& b, float t);  // t clamped, shortest path

float move_towards(float current, float target, float max_delta);
glm::vec3 move_towards(const glm::vec3& current, const glm::vec3& target, float max_delta);
float move_towards_angle(float current, float target, float max_delta);
float delta_angle(float current, float target);  // shortest signed difference, -180..180
glm::quat rotate_towards(const glm::quat& from, const glm::quat& to, float max_degrees);

// Critically damped approach to `target`. A smoothing time of 0 (or less) snaps to the target.
float smooth_damp(float current, float target, float& velocity, float smooth_time, float dt,
                  float max_speed = 1e30f);
glm::vec3 smooth_damp(const glm::vec3& current, const glm::vec3& target, glm::vec3& velocity,
                      float smooth_time, float dt, float max_speed = 1e30f);

float angle_between(const glm::vec3& a, const glm::vec3& b);  // degrees, 0..180
float signed_angle(const glm::vec3& from, const glm::vec3& to, const glm::vec3& axis);
float angle_between(const glm::quat& a, const glm::quat& b);  // degrees

// Rotation whose forward is `forward` and whose up leans toward `up`. A zero forward keeps
// `previous`, since there is no direction to face.
glm::quat look_rotation(const glm::vec3& forward, const glm::vec3& up = kUp,
                        const glm::quat& previous = glm::quat(1, 0, 0, 0));

// Euler angles in degrees, applied z first, then x, then y (roll, pitch, yaw).
glm::quat from_euler(const glm::vec3& degrees);
glm::vec3 to_euler(const glm::quat& q);  // each in 0..360

glm::vec3 project_on_plane(const glm::vec3& v, const glm::vec3& normal);
float repeat(float t, float length);
float ping_pong(float t, float length);
bool approximately(float a, float b);

}  // namespace zx
