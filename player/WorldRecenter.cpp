/*
 * Moves the scene roots by one shared x/z offset in late_update, so the distances between them
 * stay as they were.
 */
#include "player/WorldRecenter.h"

#include "platform/core/world.h"
#include "platform/ui/rect_transform.h"

void WorldRecenter::describe(zx::Describe<WorldRecenter>& d) {
  d.field("threshold", &WorldRecenter::threshold)
      .field("worldRecenterTime", &WorldRecenter::worldRecenterTime);
}

void WorldRecenter::late_update() {
  glm::vec3 offset = transform().position();
  offset.y = 0.f;
  // Height is already dropped: at (1500, 40, 1500) the length is about 2121, past the default
  // 2000. A threshold of 0 or less turns shifting off.
  if (threshold <= 0.f || glm::length(offset) < threshold) return;
  for (zx::Object* root : world().roots()) {
    // Screen layouts are not in the world.
    if (root->destroyed() || root->get_component<zx::RectTransform>()) continue;
    root->transform().set_position(root->transform().position() - offset);
  }
  worldRecenterTime = static_cast<float>(world().time().time());
}
