/*
 * Walks the UI objects and turns each enabled graphic into one draw item. The graphic fills in its
 * own part first, then build_ui_draw_list adds what depends on the object and its space: the
 * screen rectangle, the tinted colour and the mesh left by any effects. Items keep the order of
 * the visit. crop_to_fill_uv stands apart, working out which part of a picture to show.
 */
#include "platform/ui/ui_draw.h"

#include <cmath>

#include "platform/core/world.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_tree.h"

namespace zx {

namespace {

Color tinted(Color c, const Object& o) {
  for (auto& comp : o.components()) {
    auto* s = dynamic_cast<const Selectable*>(comp.get());
    // The first enabled selectable decides the tint; later ones are ignored.
    if (!s || !s->active_and_enabled()) continue;
    const Color t = s->tint();
    return {c.r * t.r, c.g * t.g, c.b * t.b, c.a * t.a};
  }
  return c;
}

// Pictures shown whole take their object's mesh effects; partly filled ones and texts keep
// their own shapes.
void apply_mesh_effects(UiDrawItem& item, const Object& o) {
  if (item.kind == UiDrawItem::Kind::Text) return;
  if (item.kind == UiDrawItem::Kind::Image && item.image_type == Image::Type::Filled &&
      item.fill_amount < 1.f)
    return;
  for (auto& comp : o.components()) {
    auto* e = dynamic_cast<const MeshEffect*>(comp.get());
    if (!e || !e->active_and_enabled()) continue;
    // Built only once an effect is found, from the rectangle and colour the caller must have set
    // beforehand.
    if (item.mesh.empty()) item.mesh = quad_triangle_stream(item.rect, item.color);
    e->modify_mesh(item.mesh);
  }
}

}  // namespace

std::vector<UiDrawItem> build_ui_draw_list(const World& world) {
  std::vector<UiDrawItem> items;
  visit_ui(world, [&](Object& o, const UiSpace& space, const Canvas&) {
    for (auto& comp : o.components()) {
      auto* g = dynamic_cast<const Graphic*>(comp.get());
      if (!g || !g->active_and_enabled()) continue;
      UiDrawItem item;
      g->describe_drawing(item);
      item.object = &o;
      item.rect = space.screen_rect();
      item.color = tinted(g->color, o);
      // The absolute value keeps a mirrored scale from giving a negative size.
      item.font_size *= std::fabs(space.scale.y);
      apply_mesh_effects(item, o);
      items.push_back(std::move(item));
    }
  });
  return items;
}

UvRange crop_to_fill_uv(glm::vec2 rect, glm::vec2 picture) {
  UvRange uv;
  if (rect.x <= 0.f || rect.y <= 0.f || picture.x <= 0.f || picture.y <= 0.f) return uv;
  const float rect_aspect = rect.x / rect.y, picture_aspect = picture.x / picture.y;
  // Wider than the picture: all its width, the middle of its height; else the other way.
  const int axis = rect_aspect > picture_aspect ? 1 : 0;
  // A 200 by 100 rectangle over a square picture keeps 1 / 2 = 0.5 of the height, from 0.25 to
  // 0.75.
  const float kept = axis == 1 ? picture_aspect / rect_aspect : rect_aspect / picture_aspect;
  uv.min[axis] = 0.5f * (1.f - kept);
  uv.max[axis] = 1.f - uv.min[axis];
  return uv;
}

}  // namespace zx
