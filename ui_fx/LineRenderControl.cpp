#include "ui_fx/LineRenderControl.h"

#include <glm/glm.hpp>

#include "platform/core/transform.h"

void LineRenderControl::describe(zx::Describe<LineRenderControl>& d) {
  d.field("target", &LineRenderControl::target).field("mat", &LineRenderControl::mat);
}

void LineRenderControl::update() {
  // With nothing to point at the beam stays as it is.
  if (!target) return;
  const glm::vec3 from = transform().position(), to = target->transform().position();
  const float d = glm::distance(from, to);
  if (auto* line = object().get_component<zx::LineRenderer>()) {
    line->use_world_space = false;
    if (line->position_count() < 2) line->set_position_count(2);
    line->set_position(1, {0.f, 0.f, d});
    if (mat) {
      mat->set_texture_scale("_DisTex", {d, 1.f});
      line->material = mat;
    }
  }
  // Looking at a point it stands on has no direction.
  if (d > 1e-6f) transform().look_at(to);
}
