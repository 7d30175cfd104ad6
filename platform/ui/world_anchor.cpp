#include "platform/ui/world_anchor.h"

#include "platform/core/world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

namespace zx {

void WorldAnchor::describe(Describe<WorldAnchor>& d) {
  d.field("camera", &WorldAnchor::camera);
}

bool WorldAnchor::screen_point(glm::vec2& out) const {
  const Camera* cam = camera ? camera.get() : Camera::main(world());
  if (!cam) return false;
  const glm::vec3 vp = cam->world_to_viewport_point(transform().position());
  if (vp.z <= 0.f) return false;
  // Through the viewport, so that a camera drawing to a screen of another size than the UI's
  // still lands on the same spot.
  out = glm::vec2(vp) * ui_screen_size(world());
  return true;
}

void WorldAnchor::place() {
  glm::vec2 pixel;
  const bool seen = screen_point(pixel);
  show_graphics(seen);
  if (!seen) return;
  auto* rt = object().get_component<RectTransform>();
  if (!rt) return;
  // The parent's space maps its canvas units to pixels; anchoring at the parent's lower-left
  // corner makes the anchored position a plain offset within it.
  UiSpace parent;
  if (const Transform* up = transform().parent())
    parent = ui_space_of(up->object());
  else
    parent.rect = {glm::vec2(0.f), ui_screen_size(world())};
  rt->set_anchors(glm::vec2(0.f), glm::vec2(0.f));
  const glm::vec2 local = (pixel - parent.origin) / parent.scale;
  rt->anchored_position = local - parent.rect.min;
}

void WorldAnchor::late_update() {
  place();
}

void WorldAnchor::show_graphics(bool on) {
  if (hidden_ == !on) return;
  hidden_ = !on;
  for (Graphic* g : object().get_components<Graphic>()) g->set_enabled(on);
}

}  // namespace zx
