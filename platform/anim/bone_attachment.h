#pragma once

#include <string>

#include <glm/glm.hpp>

#include "platform/anim/skeleton.h"
#include "platform/scene/describe.h"

namespace zx {

// Keeps its object on a bone of a skeleton, at an offset in the bone's space: a gun in a hand.
// Moved by the Animation service right after the skeletons are posed; the move is worked out
// when the object's transform is next read, from where things stood at that moment.
class BoneAttachment : public Component, private TransformPlacer {
  ZX_COMPONENT(BoneAttachment)
 public:
  Ref<Skeleton> skeleton;  // empty: the nearest one on or below an ancestor
  std::string bone;
  glm::vec3 position{0.f};
  glm::vec3 rotation{0.f};  // Euler degrees

  // Puts the object on its bone, as the skeleton stands now.
  void follow();

  void on_enable() override;
  void on_disable() override;

 private:
  void place(glm::vec3& local_position, glm::quat& local_rotation) override;

  Ref<Skeleton> found_;
  // Where things stood at follow(): the skeleton, its object and this one's parent.
  Ref<Skeleton> placing_;
  glm::mat4 skeleton_world_{1.f};
  glm::mat4 parent_world_{1.f};
  glm::quat parent_rotation_{1.f, 0.f, 0.f, 0.f};
  bool has_parent_ = false;
  glm::vec3 offset_position_{0.f};
  glm::vec3 offset_rotation_{0.f};
  const Skeleton* bone_of_ = nullptr;
  std::string bone_name_;
  int bone_index_ = -1;
};

}  // namespace zx
