/*
 * Runs a decal from enable to switch-off. Enabling it calls InitializeDecal, which sets the end
 * time, restores full opacity and drops the old parent offset. Each update first moves the decal
 * with its parent, then compares the clock with the end time to fade it or deactivate its object.
 */
#include "enemies/FadeOutDecals.h"

#include "platform/core/world.h"
#include "platform/render/mesh_renderer.h"

void FadeOutDecals::describe(zx::Describe<FadeOutDecals>& d) {
  d.field("startTime", &FadeOutDecals::startTime)
      .field("markDuration", &FadeOutDecals::markDuration)
      .field("RendererComponent", &FadeOutDecals::RendererComponent)
      .field("tempColor", &FadeOutDecals::tempColor)
      .field("parentObj", &FadeOutDecals::parentObj)
      .field("parentObjTransform", &FadeOutDecals::parentObjTransform)
      .field("myTransform", &FadeOutDecals::myTransform)
      .op("InitializeDecal", &FadeOutDecals::InitializeDecal);
}

void FadeOutDecals::awake() {
  myTransform = object().ref();
  if (!RendererComponent)
    if (auto* r = object().get_component_in_children<zx::MeshRenderer>(true))
      RendererComponent = zx::ref_to(*r);
}

void FadeOutDecals::on_enable() {
  InitializeDecal();
}

void FadeOutDecals::InitializeDecal() {
  // Holds the end, not the start: enabled at 20 s with a duration of 10, the decal is gone at 30.
  startTime = static_cast<float>(world().time().time()) + static_cast<float>(markDuration);
  if (RendererComponent) tempColor = RendererComponent->material().color();
  set_alpha(1.f);
  following_ = false;
}

void FadeOutDecals::set_alpha(float alpha) {
  tempColor.a = alpha;
  if (RendererComponent) RendererComponent->material().set_color(tempColor);
}

void FadeOutDecals::follow_parent() {
  zx::Object* parent = parentObj.get();
  if (!parent) {
    // The wall it was left on is gone; a floating hole would look wrong.
    if (following_) {
      following_ = false;
      object().set_active(false);
    }
    return;
  }
  zx::Transform& pt = parent->transform();
  // On the first update with a parent, or after a change of parent, the current pose is stored in
  // the parent's space; later updates rebuild the world pose from it.
  if (!following_ || followed_ != parentObj) {
    following_ = true;
    followed_ = parentObj;
    parentObjTransform = parentObj;
    localPos_ = pt.inverse_transform_point(transform().position());
    localRot_ = glm::inverse(pt.rotation()) * transform().rotation();
    return;
  }
  transform().set_position_and_rotation(pt.transform_point(localPos_), pt.rotation() * localRot_);
}

void FadeOutDecals::update() {
  follow_parent();
  // follow_parent may just have switched the decal off because its parent is gone.
  if (!object().active_self()) return;
  const float left = startTime - static_cast<float>(world().time().time());
  if (left <= 0.f) {
    set_alpha(0.f);
    object().set_active(false);
  } else if (left < 1.f) {
    // With 0.4 s left the alpha is 0.4.
    set_alpha(left);
  }
}
