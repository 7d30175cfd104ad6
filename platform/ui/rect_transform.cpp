/*
 * Turns anchors, pivots and scales into screen rectangles. ui_space_of climbs from the object to
 * the root, takes its starting space from the outermost canvas or the screen, then applies
 * child_space once per level on the way down, each result being the parent of the next. Nothing is
 * cached here, so a changed field counts at the next query.
 */
#include "platform/ui/rect_transform.h"

#include <vector>

#include "platform/core/world.h"
#include "platform/ui/canvas.h"

namespace zx {

void RectTransform::describe(Describe<RectTransform>& d) {
  d.field("anchor_min", &RectTransform::anchor_min)
      .field("anchor_max", &RectTransform::anchor_max)
      .field("pivot", &RectTransform::pivot)
      .field("anchored_position", &RectTransform::anchored_position)
      .field("size_delta", &RectTransform::size_delta);
}

UiSpace child_space(const UiSpace& parent, const RectTransform* rt, const Transform& t) {
  if (!rt) return parent;
  const Rect& p = parent.rect;
  const glm::vec2 anchor_lo = p.min + p.size() * rt->anchor_min;
  const glm::vec2 anchor_hi = p.min + p.size() * rt->anchor_max;
  const glm::vec2 size = anchor_hi - anchor_lo + rt->size_delta;
  // With a parent 200 wide from 0, centred anchors and pivot, and size_delta 100, the pivot lands
  // at 100 and the rectangle runs from 50 to 150.
  const glm::vec2 pivot = anchor_lo + (anchor_hi - anchor_lo) * rt->pivot + rt->anchored_position;
  const glm::vec2 scale(t.local_scale().x, t.local_scale().y);
  UiSpace out;
  out.rect = {pivot - size * rt->pivot, pivot + size * (1.f - rt->pivot)};
  // Scaling about the pivot: screen = parent(pivot + scale * (q - pivot)).
  out.origin = parent.origin + parent.scale * pivot * (1.f - scale);
  // At local scale 2 under an unscaled parent, the origin in that example is -100, so 50 to 150
  // lands on 0 to 200.
  out.scale = parent.scale * scale;
  return out;
}

UiSpace ui_space_of(const Object& object) {
  std::vector<const Transform*> chain;  // the object first, the root last
  size_t outermost_canvas = SIZE_MAX;
  for (const Transform* t = &object.transform(); t; t = t->parent()) {
    // Each canvas found higher up overwrites the last, leaving the outermost.
    if (t->object().get_component<Canvas>()) outermost_canvas = chain.size();
    chain.push_back(t);
  }
  UiSpace space;
  size_t below;
  if (outermost_canvas != SIZE_MAX) {
    space = chain[outermost_canvas]->object().get_component<Canvas>()->space();
    below = outermost_canvas;
  } else {
    space.rect = {glm::vec2(0.f), ui_screen_size(object.world())};
    below = chain.size();
  }
  for (size_t i = below; i-- > 0;) {
    const Transform& t = *chain[i];
    space = child_space(space, t.object().get_component<RectTransform>(), t);
  }
  return space;
}

UiSpace RectTransform::space() const {
  return ui_space_of(object());
}

Rect RectTransform::screen_rect() const {
  return space().screen_rect();
}

}  // namespace zx
