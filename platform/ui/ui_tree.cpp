#include "platform/ui/ui_tree.h"

#include <algorithm>

#include "platform/core/world.h"

namespace zx {

namespace {

void visit_object(Object& o, const UiSpace& space, const Canvas& canvas,
                  const std::function<void(Object&, const UiSpace&, const Canvas&)>& visit) {
  visit(o, space, canvas);
  for (Transform* t : o.transform().children()) {
    Object& child = t->object();
    if (!child.active_in_scene() || child.destroyed()) continue;
    visit_object(child, child_space(space, child.get_component<RectTransform>(), *t), canvas,
                 visit);
  }
}

}  // namespace

std::vector<Canvas*> canvases_in_draw_order(const World& world) {
  std::vector<Canvas*> out;
  // By exact type: a hit test runs this per touch and per probe, and a cast over every
  // component of a large menu costs more than the rest of the test together.
  for (Component* found : world.find_components(Canvas::static_type())) {
    auto* c = static_cast<Canvas*>(found);
    if (c->enabled() && c->is_root()) out.push_back(c);
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sort_order < b->sort_order; });
  return out;
}

void visit_ui(const World& world,
              const std::function<void(Object&, const UiSpace&, const Canvas&)>& visit) {
  for (Canvas* c : canvases_in_draw_order(world)) visit_object(c->object(), c->space(), *c, visit);
}

}  // namespace zx
