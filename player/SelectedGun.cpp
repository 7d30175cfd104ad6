/*
 * Activates the gun whose index equals the shown robot number and deactivates the others; a number
 * outside the list hides them all.
 */
#include "player/SelectedGun.h"

#include "platform/core/world.h"
#include "player/SelectedRobot.h"

void SelectedGun::describe(zx::Describe<SelectedGun>& d) {
  d.field("Guns", &SelectedGun::Guns).op("SetGun", &SelectedGun::SetGun);
}

void SelectedGun::SetGun() {
  const int n = SelectedRobot::ShownNumber(world());
  for (size_t i = 0; i < Guns.size(); ++i)
    if (Guns[i]) Guns[i]->set_active(static_cast<int>(i) == n);
}
