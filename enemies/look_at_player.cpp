/*
 * Finds the tagged player once at start, then eases the object's rotation toward him on each
 * update.
 */
#include "enemies/look_at_player.h"

#include "platform/core/math.h"
#include "platform/core/world.h"

void look_at_player::describe(zx::Describe<look_at_player>& d) {
  d.field("player", &look_at_player::player);
}

void look_at_player::start() {
  if (zx::Object* p = world().find_with_tag("Player")) player = p->ref();
}

void look_at_player::update() {
  if (!player) return;
  zx::Transform& t = transform();
  const glm::vec3 to = player->transform().position() - t.position();
  const glm::quat wanted = zx::look_rotation(to, zx::kUp, t.rotation());
  // The remaining angle shrinks geometrically: 90 degrees become 81, then 72.9.
  t.set_rotation(zx::slerp(t.rotation(), wanted, kShare));
}
