/*
 * Times a gun's shots by toggling its object while a living player is in range.
 */
#include "enemies/GunCycle.h"

#include <glm/geometric.hpp>

#include "platform/core/world.h"
#include "player/FPSPlayer.h"

void GunCycle::describe(zx::Describe<GunCycle>& d) {
  d.field("gun", &GunCycle::gun)
      .field("interval", &GunCycle::interval)
      .field("range", &GunCycle::range);
}

void GunCycle::update() {
  // Time also builds up while the player is away, so a gun past its interval fires as soon as he
  // is in range.
  since_ += world().time().delta_time();
  if (!gun || since_ < interval) return;
  const FPSPlayer* player = FPSPlayer::instance.get();
  if (!player || player->hitPoints <= 0.f) return;
  const float d = glm::distance(player->transform().position(), transform().position());
  if (d > range) return;
  since_ = 0.f;
  gun->set_active(false);
  gun->set_active(true);
}
