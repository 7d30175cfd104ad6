#pragma once

#include <vector>

#include "platform/scene/describe.h"

namespace zx {

// One key of a curve: the value at `time` and the slopes leaving it to the left and right.
struct Keyframe {
  float time = 0.f;
  float value = 0.f;
  float in_tangent = 0.f;
  float out_tangent = 0.f;

  bool operator==(const Keyframe&) const = default;
  static void describe_record(Describe<Keyframe>& d);
};

// A designer-drawn curve, usually over 0..1 (tween progress). Keys are kept in ascending time;
// between two keys the value follows the cubic Hermite through their values and tangents, and
// outside the keys it holds the first or last value.
//
//   {"keys": [{"time": 0, "value": 0, "in_tangent": 0, "out_tangent": 2},
//             {"time": 1, "value": 1, "in_tangent": 0, "out_tangent": 0}]}
struct AnimationCurve {
  std::vector<Keyframe> keys;

  // An empty curve reads 0 everywhere.
  float evaluate(float t) const;
  float start_time() const { return keys.empty() ? 0.f : keys.front().time; }
  float end_time() const { return keys.empty() ? 0.f : keys.back().time; }

  // Straight from (t0, v0) to (t1, v1).
  static AnimationCurve linear(float t0, float v0, float t1, float v1);
  // From (t0, v0) to (t1, v1) with flat ends.
  static AnimationCurve ease_in_out(float t0, float v0, float t1, float v1);
  static AnimationCurve constant(float t0, float t1, float value);

  bool operator==(const AnimationCurve&) const = default;
  static void describe_record(Describe<AnimationCurve>& d);
};

}  // namespace zx
