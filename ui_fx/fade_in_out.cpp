/*
 * Raises a glow's tint alpha over time. Despite its name, fade_out starts the rise from 0, and
 * update writes the tint to the material until the alpha reaches 0.5.
 */
#include "ui_fx/fade_in_out.h"

#include <algorithm>

#include "platform/core/world.h"
#include "platform/render/mesh_renderer.h"

void fade_in_out::describe(zx::Describe<fade_in_out>& d) {
  d.op("fade_out", &fade_in_out::fade_out).op("fade_in", &fade_in_out::fade_in);
}

void fade_in_out::fade_out() {
  auto* r = object().get_component<zx::MeshRenderer>();
  if (!r) return;
  original_ = r->material().color("_TintColor");
  working_ = original_;
  working_.a = 0.f;
  started_ = true;
}

void fade_in_out::update() {
  if (!started_) return;
  auto* r = object().get_component<zx::MeshRenderer>();
  if (!r) {
    started_ = false;
    return;
  }
  // At 0.7 a second the rise takes about 0.71 seconds.
  working_.a = std::min(1.f, working_.a + 0.7f * world().time().delta_time());
  r->material().set_color("_TintColor", working_);
  if (working_.a >= 0.5f) started_ = false;
}
