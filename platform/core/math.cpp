/*
 * Provides stateless helpers for interpolation, stepping towards a target, angles and rotations.
 * smooth_damp needs memory between calls, so the caller owns the velocity and passes the same
 * variable each frame. move_towards_angle builds on delta_angle, which builds on repeat;
 * rotate_towards turns an angle_between into a fraction for slerp. Zero lengths and equal bounds
 * take early returns ahead of the divisions they would break.
 */
#include "platform/core/math.h"

#include <algorithm>
#include <cmath>

namespace zx {

namespace {
constexpr float kEpsilon = 1e-6f;
float wrap360(float a) {
  // fmod keeps the sign of its input, so -90 needs the added turn to become 270. Results within
  // 1e-4 of 360 fold to 0, so rounding noise does not read as a full turn.
  a = std::fmod(a, 360.f);
  if (a < 0) a += 360.f;
  if (a >= 360.f - 1e-4f) a = 0.f;
  return a;
}
}  // namespace

LayerMask LayerMask::of(std::initializer_list<int> layers) {
  LayerMask m{0u};
  for (int l : layers)
    if (l >= 0 && l < 32) m.bits |= 1u << l;
  return m;
}

float clamp01(float v) { return std::clamp(v, 0.f, 1.f); }
float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
glm::vec3 lerp(const glm::vec3& a, const glm::vec3& b, float t) { return a + (b - a) * clamp01(t); }
float lerp_unclamped(float a, float b, float t) { return a + (b - a) * t; }
float inverse_lerp(float a, float b, float v) {
  if (a == b) return 0.f;
  return clamp01((v - a) / (b - a));
}

glm::quat slerp(const glm::quat& a, const glm::quat& b, float t) {
  glm::quat to = b;
  // q and -q are the same rotation; flipping one when the dot is negative picks the shorter arc.
  if (glm::dot(a, b) < 0.f) to = -b;
  return glm::normalize(glm::slerp(a, to, clamp01(t)));
}

float move_towards(float current, float target, float max_delta) {
  if (std::fabs(target - current) <= max_delta) return target;
  return current + (target > current ? max_delta : -max_delta);
}

glm::vec3 move_towards(const glm::vec3& current, const glm::vec3& target, float max_delta) {
  glm::vec3 d = target - current;
  float len = glm::length(d);
  if (len <= max_delta || len < kEpsilon) return target;
  return current + d / len * max_delta;
}

float delta_angle(float current, float target) {
  // From 350 to 10 the raw -340 repeats to 20; from 10 to 350 the raw 340 becomes -20.
  float d = repeat(target - current, 360.f);
  if (d > 180.f) d -= 360.f;
  return d;
}

float move_towards_angle(float current, float target, float max_delta) {
  float d = delta_angle(current, target);
  if (-max_delta < d && d < max_delta) return target;
  // Aims at current + d, not target, to go the short way: 350 towards 10 by 5 gives 355. The
  // result is not wrapped to 0..360.
  return move_towards(current, current + d, max_delta);
}

glm::quat rotate_towards(const glm::quat& from, const glm::quat& to, float max_degrees) {
  float angle = angle_between(from, to);
  if (angle < kEpsilon) return to;
  // The step becomes a fraction of the whole turn: 30 degrees out of 90 is t = 1/3.
  return slerp(from, to, std::min(1.f, max_degrees / angle));
}

float smooth_damp(float current, float target, float& velocity, float smooth_time, float dt,
                  float max_speed) {
  if (smooth_time <= 0.f) {
    velocity = 0.f;
    return target;
  }
  if (dt <= 0.f) return current;
  const float omega = 2.f / smooth_time;
  const float x = omega * dt;
  // Approximates e^-x. With smooth_time 0.5 and dt 0.25, omega is 4, x is 1 and exp about 0.368;
  // going from 0 to 10 at rest, change and temp are both -10, so the result is about 2.63 and the
  // velocity about 14.7.
  const float exp = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float max_change = max_speed * smooth_time;
  const float change = std::clamp(current - target, -max_change, max_change);
  const float clamped_target = current - change;
  const float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * exp;
  float result = clamped_target + (change + temp) * exp;
  // Never overshoot the original target.
  if ((target - current > 0.f) == (result > target)) {
    result = target;
    velocity = (result - target) / dt;
  }
  return result;
}

glm::vec3 smooth_damp(const glm::vec3& current, const glm::vec3& target, glm::vec3& velocity,
                      float smooth_time, float dt, float max_speed) {
  if (smooth_time <= 0.f) {
    velocity = glm::vec3(0.f);
    return target;
  }
  if (dt <= 0.f) return current;
  const float omega = 2.f / smooth_time;
  const float x = omega * dt;
  const float exp = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
  glm::vec3 change = current - target;
  const float max_change = max_speed * smooth_time;
  const float len = glm::length(change);
  // Shortens the vector as a whole, not axis by axis, so the direction to the target is kept.
  if (len > max_change) change = change / len * max_change;
  const glm::vec3 clamped_target = current - change;
  const glm::vec3 temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * exp;
  glm::vec3 result = clamped_target + (change + temp) * exp;
  // A positive dot means the result lies beyond the target as seen from current.
  if (glm::dot(target - current, result - target) > 0.f) {
    result = target;
    velocity = glm::vec3(0.f);
  }
  return result;
}

float angle_between(const glm::vec3& a, const glm::vec3& b) {
  const float denom = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
  if (denom < 1e-15f) return 0.f;
  // Rounding can push the ratio slightly past 1, where acos gives NaN.
  const float c = std::clamp(glm::dot(a, b) / denom, -1.f, 1.f);
  return glm::degrees(std::acos(c));
}

float signed_angle(const glm::vec3& from, const glm::vec3& to, const glm::vec3& axis) {
  const float a = angle_between(from, to);
  return glm::dot(axis, glm::cross(from, to)) < 0.f ? -a : a;
}

float angle_between(const glm::quat& a, const glm::quat& b) {
  const float d = std::min(std::fabs(glm::dot(a, b)), 1.f);
  // Differences below about 0.16 degrees read as 0, which makes rotate_towards return its target
  // outright.
  return d > 1.f - kEpsilon ? 0.f : glm::degrees(std::acos(d) * 2.f);
}

glm::quat look_rotation(const glm::vec3& forward, const glm::vec3& up, const glm::quat& previous) {
  const float len = glm::length(forward);
  if (len < kEpsilon) return previous;
  const glm::vec3 z = forward / len;
  glm::vec3 x = glm::cross(up, z);
  if (glm::length(x) < kEpsilon) {
    // Looking straight along `up`: any right vector perpendicular to the forward will do.
    x = glm::cross(std::fabs(z.y) < 0.99f ? kUp : kRight, z);
  }
  x = glm::normalize(x);
  const glm::vec3 y = glm::cross(z, x);
  return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

glm::quat from_euler(const glm::vec3& d) {
  const glm::vec3 r = glm::radians(d);
  return glm::normalize(glm::angleAxis(r.y, kUp) * glm::angleAxis(r.x, kRight) *
                        glm::angleAxis(r.z, kForward));
}

glm::vec3 to_euler(const glm::quat& q) {
  // Matrix of yaw * pitch * roll; read pitch from the forward's height.
  const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  // m[2] is the forward column, so a positive pitch looks down.
  const float sp = std::clamp(-m[2][1], -1.f, 1.f);
  float pitch = std::asin(sp), yaw, roll;
  // The other branch starts about 0.8 degrees short of straight up or down, where yaw and roll
  // turn about nearly the same axis.
  if (std::fabs(sp) < 0.9999f) {
    yaw = std::atan2(m[2][0], m[2][2]);
    roll = std::atan2(m[0][1], m[1][1]);
  } else {
    // Gimbal lock: fold the roll into the yaw.
    yaw = std::atan2(-m[0][2], m[0][0]);
    roll = 0.f;
  }
  return {wrap360(glm::degrees(pitch)), wrap360(glm::degrees(yaw)), wrap360(glm::degrees(roll))};
}

glm::vec3 project_on_plane(const glm::vec3& v, const glm::vec3& normal) {
  const float n2 = glm::dot(normal, normal);
  if (n2 < 1e-15f) return v;
  // Dividing by the squared length means the normal need not be unit length.
  return v - normal * (glm::dot(v, normal) / n2);
}

float repeat(float t, float length) {
  if (length <= 0.f) return 0.f;
  // floor rounds down for negatives, so -1 over 360 gives 359. The clamp absorbs rounding, and
  // lets the result equal length.
  return std::clamp(t - std::floor(t / length) * length, 0.f, length);
}

float ping_pong(float t, float length) {
  // Folds a span of twice the length: with length 3, t = 4 gives 3 - |4 - 3| = 2.
  t = repeat(t, length * 2.f);
  return length - std::fabs(t - length);
}

bool approximately(float a, float b) {
  // The tolerance is relative above magnitude 8 and a fixed 8e-6 below it: near 1000 it is about
  // 0.001.
  return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f * 8.f);
}

}  // namespace zx
