#pragma once

#include <functional>
#include <vector>

#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

namespace zx {

class World;

// The root canvases that show (active and enabled), bottom first.
std::vector<Canvas*> canvases_in_draw_order(const World& world);

// Visits every active object of the showing canvases in draw order, bottom first, with the
// space it is laid out in.
void visit_ui(const World& world,
              const std::function<void(Object&, const UiSpace&, const Canvas&)>& visit);

}  // namespace zx
