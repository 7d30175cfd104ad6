#pragma once

// How the scroll helpers move a strip of buttons: toward a target along one axis, and back
// within its first and last buttons once the finger has let go.

#include <vector>

#include "platform/core/ref.h"
#include "platform/ui/rect_transform.h"

namespace zx {
class World;
}

// Which way a strip of buttons runs.
enum class selectType { HORIZONTAL = 0, VERTICAL = 1 };

namespace strip {

float along(const glm::vec2& v, selectType axis);
void set_along(glm::vec2& v, selectType axis, float value);

// One step from the strip's coordinate toward `target` by `factor` (0..1).
void move_toward(zx::RectTransform& strip, selectType axis, float target, float factor);

// The anchored coordinate of a button, or nothing when it has no layout.
bool anchored(const zx::Ref<zx::Object>& button, selectType axis, float& out);

// One step back within the strip's ends: the strip's coordinate may range over minus the
// first and last buttons' coordinates. Horizontal strips run left (first) to right, vertical
// ones bottom (first) to top.
void keep_within_ends(zx::RectTransform& strip, const std::vector<zx::Ref<zx::Object>>& buttons,
                      selectType axis, float factor);

// The scaled move factor of the helpers: a fixed share while the game is (nearly) paused,
// else the frame time times the speed.
float move_factor(const zx::World& world, float speed, float paused_share = 0.2f);

}  // namespace strip
