/*
 * Turns keyframed clips into bone matrices for skinning. The usual path starts from `rest_pose`,
 * lets `sample_clip` overwrite the animated parts, optionally mixes two results with
 * `blend_poses`, then chains nodes to their parents in `model_matrices` and applies the bind pose
 * in `skin_matrices`. Poses are indexed by model node throughout, while the skin matrices are
 * indexed by joint. Nothing is kept between calls.
 */
#include "platform/anim/pose.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

namespace zx {

namespace {

// Channels store xyzw, but the quaternion constructor takes w first.
glm::quat as_quat(const glm::vec4& v) {
  return {v.w, v.x, v.y, v.z};
}

glm::quat nlerp(glm::quat a, const glm::quat& b, float t) {
  // Both signs name the same rotation; take the one nearer, so the blend goes the short way.
  if (glm::dot(a, b) < 0.f) a = -a;
  const glm::quat q = a * (1.f - t) + b * t;
  const float l = glm::length(q);
  // A blend of almost no length has no direction to normalise, so `b` is returned instead of
  // dividing by nearly zero.
  return l > 1e-8f ? q / l : b;
}

glm::quat slerp(const glm::quat& a, glm::quat b, float t) {
  if (glm::dot(a, b) < 0.f) b = -b;
  return glm::normalize(glm::slerp(a, b, t));
}

// The channel's value at `seconds`, as xyz or a quaternion's xyzw.
glm::vec4 value_at(const ModelChannel& c, float seconds) {
  const std::vector<float>& t = c.times;
  const bool cubic = c.interpolation == ModelInterpolation::CubicSpline;
  // Cubic channels hold three values per key: incoming tangent, value, outgoing tangent. Key 2
  // therefore has its value at index 7.
  auto key = [&](size_t i) { return cubic ? c.values[i * 3 + 1] : c.values[i]; };
  // Times outside the keys hold the first or last value. These returns also guarantee that key `i
  // + 1` exists below. `times` must not be empty.
  if (seconds <= t.front()) return key(0);
  if (seconds >= t.back()) return key(t.size() - 1);
  // The last key at or before `seconds`.
  const size_t i =
      static_cast<size_t>(std::upper_bound(t.begin(), t.end(), seconds) - t.begin()) - 1;
  const float span = t[i + 1] - t[i];
  if (c.interpolation == ModelInterpolation::Step || span <= 0.f) return key(i);
  const float u = (seconds - t[i]) / span;
  if (cubic) {
    const float u2 = u * u, u3 = u2 * u;
    // Tangents are per second, so they are scaled by the span to fit `u`, which runs from 0 to 1.
    // The segment uses the outgoing tangent of key `i` and the incoming one of key `i + 1`.
    const glm::vec4 p0 = key(i), m0 = c.values[i * 3 + 2] * span;
    const glm::vec4 p1 = key(i + 1), m1 = c.values[(i + 1) * 3] * span;
    glm::vec4 v = (2 * u3 - 3 * u2 + 1) * p0 + (u3 - 2 * u2 + u) * m0 + (-2 * u3 + 3 * u2) * p1 +
                  (u3 - u2) * m1;
    // The spline mixes the four components separately, which leaves a quaternion off unit length.
    if (c.path == ModelPath::Rotation) {
      const glm::quat q = glm::normalize(as_quat(v));
      v = {q.x, q.y, q.z, q.w};
    }
    return v;
  }
  if (c.path == ModelPath::Rotation) {
    const glm::quat q = slerp(as_quat(key(i)), as_quat(key(i + 1)), u);
    return {q.x, q.y, q.z, q.w};
  }
  return glm::mix(key(i), key(i + 1), u);
}

}  // namespace

glm::mat4 NodePose::matrix() const {
  // Built directly: this runs for every bone of every character every frame.
  const glm::mat3 r = glm::mat3_cast(rotation);
  // Equals translation * rotation * scale: scaling the rotation's columns applies the scale first,
  // along the node's own axes.
  return {glm::vec4(r[0] * scale.x, 0.f), glm::vec4(r[1] * scale.y, 0.f),
          glm::vec4(r[2] * scale.z, 0.f), glm::vec4(translation, 1.f)};
}

Pose rest_pose(const Model& model) {
  Pose pose(model.nodes.size());
  for (size_t i = 0; i < model.nodes.size(); ++i)
    pose[i] = {model.nodes[i].translation, model.nodes[i].rotation, model.nodes[i].scale};
  return pose;
}

// Writes only what the clip has channels for. Everything else keeps what `pose` held, so begin
// from a rest pose or the last clip's values remain.
void sample_clip(const ModelClip& clip, float seconds, Pose& pose) {
  for (const ModelChannel& c : clip.channels) {
    if (c.node < 0 || static_cast<size_t>(c.node) >= pose.size() || c.times.empty()) continue;
    const glm::vec4 v = value_at(c, seconds);
    NodePose& n = pose[c.node];
    switch (c.path) {
      case ModelPath::Translation:
        n.translation = glm::vec3(v);
        break;
      case ModelPath::Rotation:
        n.rotation = glm::normalize(as_quat(v));
        break;
      case ModelPath::Scale:
        n.scale = glm::vec3(v);
        break;
    }
  }
}

// `t` 0 gives `a` and 1 gives `b`; the result has the length of the shorter pose. `out` may be `a`
// or `b`, as each part is read before it is overwritten.
void blend_poses(const Pose& a, const Pose& b, float t, Pose& out) {
  t = std::clamp(t, 0.f, 1.f);
  const size_t n = std::min(a.size(), b.size());
  out.resize(n);
  for (size_t i = 0; i < n; ++i) {
    out[i].translation = glm::mix(a[i].translation, b[i].translation, t);
    out[i].rotation = nlerp(a[i].rotation, b[i].rotation, t);
    out[i].scale = glm::mix(a[i].scale, b[i].scale, t);
  }
}

void model_matrices(const Model& model, const Pose& pose, std::vector<glm::mat4>& out) {
  out.resize(model.nodes.size());
  // `order` has to list parents before their children, because a child multiplies by its parent's
  // finished matrix. Nodes beyond the pose's end get an identity local matrix.
  for (int n : model.order) {
    const glm::mat4 local =
        static_cast<size_t>(n) < pose.size() ? pose[n].matrix() : glm::mat4(1.f);
    const int parent = model.nodes[n].parent;
    out[n] = parent >= 0 ? out[parent] * local : local;
  }
}

// The inverse bind matrix takes a vertex from bind space into the joint's space, and the joint's
// matrix carries it to the posed place. `model_space` must cover every joint's node index, and
// `inverse_bind` needs one entry per joint.
void skin_matrices(const ModelSkin& skin, const std::vector<glm::mat4>& model_space,
                   std::vector<glm::mat4>& out) {
  out.resize(skin.joints.size());
  for (size_t j = 0; j < skin.joints.size(); ++j)
    out[j] = model_space[skin.joints[j]] * skin.inverse_bind[j];
}

}  // namespace zx
