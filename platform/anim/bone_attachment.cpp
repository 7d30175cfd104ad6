#include "platform/anim/bone_attachment.h"

#include "platform/anim/animation.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"

namespace zx {

void BoneAttachment::describe(Describe<BoneAttachment>& d) {
  d.field("skeleton", &BoneAttachment::skeleton)
      .field("bone", &BoneAttachment::bone)
      .field("position", &BoneAttachment::position)
      .field("rotation", &BoneAttachment::rotation);
}

void BoneAttachment::follow() {
  Skeleton* s = skeleton.get();
  if (!s) {
    // The nearest skeleton of the character it belongs to: on an ancestor or below one (a
    // gun sits beside the model it is held by). Found once.
    if (!found_)
      for (Transform* t = transform().parent(); !found_ && t; t = t->parent())
        if (Skeleton* near = t->object().get_component_in_children<Skeleton>())
          found_ = ref_to(*near);
    s = found_.get();
  }
  if (!s) return;
  if (s != bone_of_ || bone != bone_name_) {
    bone_of_ = s;
    bone_name_ = bone;
    bone_index_ = s->bone(bone);
  }
  const int b = bone_index_;
  if (b < 0) {
    world().log().once(LogLevel::Warning,
                       "BoneAttachment on '" + object().path() + "': no bone '" + bone + "'");
    return;
  }
  const glm::mat4 at = s->bone_to_world(b);
  // The bone's axes without their scale.
  const glm::quat r = glm::normalize(
      glm::quat_cast(glm::mat3(glm::normalize(glm::vec3(at[0])), glm::normalize(glm::vec3(at[1])),
                               glm::normalize(glm::vec3(at[2])))));
  transform().set_position_and_rotation(glm::vec3(at[3]) + r * position, r * from_euler(rotation));
}

void BoneAttachment::on_enable() {
  if (Animation* service = world().service<Animation>()) service->attach(*this);
}

void BoneAttachment::on_disable() {
  if (Animation* service = world().service<Animation>()) service->detach(*this);
}

}  // namespace zx
