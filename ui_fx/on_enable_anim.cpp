#include "ui_fx/on_enable_anim.h"

void on_enable_anim::describe(zx::Describe<on_enable_anim>& d) {
  d.field("anim_name", &on_enable_anim::anim_name)
      .op("hide_after_clip", &on_enable_anim::hide_after_clip);
}

void on_enable_anim::awake() {
  anim_ = object().get_component<zx::ClipAnimation>();
}

void on_enable_anim::on_enable() {
  // Without the clip there is nothing to wait for: the object stays.
  if (!anim_ || !anim_->cross_fade(anim_name)) return;
  invoke("hide_after_clip", anim_->length(anim_name));
}

void on_enable_anim::hide_after_clip() {
  object().set_active(false);
}
