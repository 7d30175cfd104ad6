#pragma once

#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/render/model.h"

namespace zx {

// One node's place relative to its parent.
struct NodePose {
  glm::vec3 translation{0.f};
  glm::quat rotation{1.f, 0.f, 0.f, 0.f};
  glm::vec3 scale{1.f};

  glm::mat4 matrix() const;
};

// Every node of a model, by node index.
using Pose = std::vector<NodePose>;

// The model's rest pose.
Pose rest_pose(const Model& model);

// Writes the clip's channels at `seconds` (clamped to the clip's keys) over `pose`; nodes the
// clip does not animate keep what they had.
void sample_clip(const ModelClip& clip, float seconds, Pose& pose);

// a..b by `t` (0: a, 1: b): positions and scales straight, rotations the short way round.
void blend_poses(const Pose& a, const Pose& b, float t, Pose& out);

// Each node's matrix in the model's space, from the pose; `out` is resized to fit.
void model_matrices(const Model& model, const Pose& pose, std::vector<glm::mat4>& out);

// The matrices a skinned drawer multiplies vertices by, one per joint of the skin: the
// joint's model-space matrix times its inverse bind matrix.
void skin_matrices(const ModelSkin& skin, const std::vector<glm::mat4>& model_space,
                   std::vector<glm::mat4>& out);

}  // namespace zx
