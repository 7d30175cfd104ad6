/*
 * Evaluates keyed curves and builds the common two-key ones. evaluate clamps outside the keys,
 * finds the pair around t and blends their values and slopes. The builders differ in the slopes
 * they store.
 */
#include "platform/anim/animation_curve.h"

#include <algorithm>

namespace zx {

void Keyframe::describe_record(Describe<Keyframe>& d) {
  d.field("time", &Keyframe::time)
      .field("value", &Keyframe::value)
      .field("in_tangent", &Keyframe::in_tangent)
      .field("out_tangent", &Keyframe::out_tangent);
}

void AnimationCurve::describe_record(Describe<AnimationCurve>& d) {
  d.field("keys", &AnimationCurve::keys);
}

float AnimationCurve::evaluate(float t) const {
  if (keys.empty()) return 0.f;
  if (t <= keys.front().time) return keys.front().value;
  if (t >= keys.back().time) return keys.back().value;
  // First key later than t; t lies strictly inside the keys, so both neighbours exist.
  const auto next = std::upper_bound(keys.begin(), keys.end(), t,
                                     [](float v, const Keyframe& k) { return v < k.time; });
  const Keyframe& a = *(next - 1);
  const Keyframe& b = *next;
  const float span = b.time - a.time;
  if (span <= 0.f) return b.value;
  // s is the position within the segment, 0 to 1. For linear(0, 0, 2, 4) at t = 0.5, s is 0.25 and
  // the terms give 0 + 0.5625 + 0.625 - 0.1875 = 1.
  const float s = (t - a.time) / span;
  const float s2 = s * s, s3 = s2 * s;
  const float h00 = 2.f * s3 - 3.f * s2 + 1.f;
  const float h10 = s3 - 2.f * s2 + s;
  const float h01 = -2.f * s3 + 3.f * s2;
  const float h11 = s3 - s2;
  // Tangents are slopes per unit of time, so they scale with the segment's length.
  return h00 * a.value + h10 * span * a.out_tangent + h01 * b.value + h11 * span * b.in_tangent;
}

AnimationCurve AnimationCurve::linear(float t0, float v0, float t1, float v1) {
  // Equal times would divide by zero, so the slope is then 0. The two outer tangents stay 0
  // because evaluate doesn't read them.
  const float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.f;
  return {{{t0, v0, 0.f, slope}, {t1, v1, slope, 0.f}}};
}

AnimationCurve AnimationCurve::ease_in_out(float t0, float v0, float t1, float v1) {
  return {{{t0, v0, 0.f, 0.f}, {t1, v1, 0.f, 0.f}}};
}

AnimationCurve AnimationCurve::constant(float t0, float t1, float value) {
  // Two keys, not one, so that start_time and end_time still give t0 and t1.
  return {{{t0, value, 0.f, 0.f}, {t1, value, 0.f, 0.f}}};
}

}  // namespace zx
