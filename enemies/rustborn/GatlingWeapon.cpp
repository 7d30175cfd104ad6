/*
 * Fires a burst by handing each shot to the next usable barrel, which casts the ray itself. The
 * barrel index outlives the burst, so the following burst carries on round the ring.
 */
#include "enemies/rustborn/GatlingWeapon.h"

#include "platform/core/object.h"

namespace Rustborn {

void GatlingWeapon::describe(zx::Describe<GatlingWeapon>& d) {
  describe_weapon(d);
  d.field("barrels", &GatlingWeapon::barrels)
      .field("offset", &GatlingWeapon::offset)
      .field("damagePerShot", &GatlingWeapon::damagePerShot)
      .field("shotsPerFire", &GatlingWeapon::shotsPerFire)
      .field("shotInterval", &GatlingWeapon::shotInterval)
      .field("hitLayers", &GatlingWeapon::hitLayers);
}

GunBarrel* GatlingWeapon::NextBarrel() {
  if (barrels.empty())
    for (GunBarrel* b : object().get_components_in_children<GunBarrel>(true))
      barrels.push_back(zx::ref_to(*b));
  // Barrels that are gone or switched off are passed over, one round at most.
  for (size_t tried = 0; tried < barrels.size(); ++tried) {
    // The index grows on and wraps by the modulo: with 4 working barrels and 6 shots, the next
    // burst starts at barrel 2.
    GunBarrel* b = barrels[nextBarrel_++ % barrels.size()].get();
    if (b && b->active_and_enabled()) return b;
  }
  return nullptr;
}

zx::Routine GatlingWeapon::FireRoutine() {
  for (int shot = 0; shot < shotsPerFire; ++shot) {
    // The wait comes before each shot but the first, so 6 shots 0.08 s apart take 0.4 s.
    if (shot > 0) co_await zx::wait_seconds(shotInterval);
    if (GunBarrel* barrel = NextBarrel()) barrel->Shoot(*this);
  }
}

}  // namespace Rustborn
