#pragma once

#include <string>

#include <glm/glm.hpp>

#include "platform/anim/skeleton.h"
#include "platform/scene/describe.h"

namespace zx {

// Keeps its object on a bone of a skeleton, at an offset in the bone's space: a gun in a hand.
// Moved by the Animation service right after the skeletons are posed.
class BoneAttachment : public Component {
  ZX_COMPONENT(BoneAttachment)
 public:
  Ref<Skeleton> skeleton;  // empty: the nearest one on or below an ancestor
  std::string bone;
  glm::vec3 position{0.f};
  glm::vec3 rotation{0.f};  // Euler degrees

  // Puts the object on its bone now.
  void follow();

  void on_enable() override;
  void on_disable() override;

 private:
  Ref<Skeleton> found_;
  const Skeleton* bone_of_ = nullptr;
  std::string bone_name_;
  int bone_index_ = -1;
};

}  // namespace zx
