/*
 * Lights one bullet per clip-size level when the HUD starts, and exposes set_bullet_active as an
 * operation for later changes.
 */
#include "player/clip_size_manager.h"

#include "platform/core/world.h"
#include "state/game_data.h"

void clip_size_manager::describe(zx::Describe<clip_size_manager>& d) {
  d.field("bullets", &clip_size_manager::bullets)
      .field("fired_bullet_anim", &clip_size_manager::fired_bullet_anim)
      .field("last_time_bullets", &clip_size_manager::last_time_bullets)
      .op("set_bullet_active", &clip_size_manager::set_bullet_active);
}

void clip_size_manager::start() {
  const int n = game_data::Instance(world()).ist_clip_size;
  // Runs before last_time_bullets is stored: against its default of 0, the first count is no drop
  // and leaves the animation alone.
  set_bullet_active(n);
  last_time_bullets = n;
}

void clip_size_manager::set_bullet_active(int numbers) {
  if (numbers < last_time_bullets && fired_bullet_anim) fired_bullet_anim->set_active(true);
  for (size_t k = 1; k < bullets.size(); ++k)
    if (bullets[k]) bullets[k]->set_active(numbers >= static_cast<int>(k));
}
