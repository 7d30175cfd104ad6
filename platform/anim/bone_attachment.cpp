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
  // The nearest skeleton of the character it belongs to: on an ancestor or below one (a gun
  // sits beside the model it is held by).
  for (Transform* t = transform().parent(); !s && t; t = t->parent())
    s = t->object().get_component_in_children<Skeleton>();
  if (!s) return;
  const int b = s->bone(bone);
  if (b < 0) {
    world().log().once(LogLevel::Warning,
                       "BoneAttachment on '" + object().path() + "': no bone '" + bone + "'");
    return;
  }
  const glm::quat r = s->bone_rotation(b);
  transform().set_position_and_rotation(s->bone_position(b) + r * position,
                                        r * from_euler(rotation));
}

void BoneAttachment::on_enable() {
  if (Animation* service = world().service<Animation>()) service->attach(*this);
}

void BoneAttachment::on_disable() {
  if (Animation* service = world().service<Animation>()) service->detach(*this);
}

}  // namespace zx
