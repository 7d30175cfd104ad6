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
  placing_ = ref_to(*s);
  skeleton_world_ = s->transform().local_to_world();
  const Transform* parent = transform().parent();
  has_parent_ = parent != nullptr;
  if (parent) {
    parent_world_ = parent->local_to_world();
    parent_rotation_ = parent->rotation();
  }
  offset_position_ = position;
  offset_rotation_ = rotation;
  transform().defer_to(*this);
}

void BoneAttachment::place(glm::vec3& local_position, glm::quat& local_rotation) {
  // A skeleton gone since leaves the object where it was.
  const Skeleton* s = placing_.get();
  if (!s) return;
  const glm::mat4 at = skeleton_world_ * s->bone_matrix(bone_index_);
  // The bone's axes without their scale.
  const glm::quat r = glm::normalize(
      glm::quat_cast(glm::mat3(glm::normalize(glm::vec3(at[0])), glm::normalize(glm::vec3(at[1])),
                               glm::normalize(glm::vec3(at[2])))));
  // As set_position and set_rotation would have placed it against the parent of that moment.
  const glm::vec3 p = glm::vec3(at[3]) + r * offset_position_;
  const glm::quat q = r * from_euler(offset_rotation_);
  local_position = has_parent_ ? glm::vec3(glm::inverse(parent_world_) * glm::vec4(p, 1.f)) : p;
  local_rotation =
      glm::normalize(has_parent_ ? glm::inverse(parent_rotation_) * glm::normalize(q) : q);
}

void BoneAttachment::on_enable() {
  if (Animation* service = world().service<Animation>()) service->attach(*this);
}

void BoneAttachment::on_disable() {
  // Left where it was put last.
  transform().settle_deferred();
  if (Animation* service = world().service<Animation>()) service->detach(*this);
}

}  // namespace zx
