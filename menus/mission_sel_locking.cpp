/*
 * Shows either the locked or the unlocked object of each mission, depending on the stored level
 * progress. Enabling the component reads the progress, divides it by the mission size to find the
 * last mission reached, and sets both object lists by index. The static helpers apply the same
 * lower limit and division without needing a component.
 */
#include "menus/mission_sel_locking.h"

#include <algorithm>

#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/storage/profile_store.h"
#include "state/profile_keys.h"

int mission_sel_locking::levels_in_mission = 510;

void mission_sel_locking::describe(zx::Describe<mission_sel_locking>& d) {
  using M = mission_sel_locking;
  d.field("levels_unlocked", &M::levels_unlocked)
      .field("mission_locked", &M::mission_locked)
      .field("mission_unlocked", &M::mission_unlocked)
      .static_field("levels_in_mission", &levels_in_mission);
}

namespace {
void show(const zx::Ref<zx::Object>& o, bool on) {
  if (o) o->set_active(on);
}

// An index past the end gives a shared empty reference, so lists shorter than kMissions are fine.
// It is static because the function returns by reference.
const zx::Ref<zx::Object>& slot(const std::vector<zx::Ref<zx::Object>>& list, size_t i) {
  static const zx::Ref<zx::Object> none;
  return i < list.size() ? list[i] : none;
}
}  // namespace

int mission_sel_locking::progress(const zx::World& world) {
  const zx::ProfileStore* p = world.profile();
  return std::max(1, p ? p->get_int(keys::kLevelsUnlocked, 1) : 1);
}

int mission_sel_locking::highest_in_mission(int a, int mission) {
  // A mission of no levels holds nothing to unlock.
  if (levels_in_mission <= 0) return 0;
  // With 510 levels per mission and a = 600, b is 1: mission 0 gives 600, mission 1 gives 90 and
  // mission 2 gives 0.
  const int b = a / levels_in_mission;
  if (b == mission) return a % levels_in_mission;
  return b < mission ? 0 : a;
}

void mission_sel_locking::on_enable() {
  levels_unlocked = progress(world());
  // Progress 509 reaches mission 0 and 510 reaches mission 1. A size of zero or less would break
  // the division, so it leaves just mission 0 open.
  const int reached = levels_in_mission > 0 ? levels_unlocked / levels_in_mission : 0;
  zx::Camera* cam = zx::Camera::main(world());
  for (int k = 0; k < kMissions; ++k) {
    const bool locked = k > reached;
    show(slot(mission_unlocked, k), !locked);
    show(slot(mission_locked, k), locked);
    if (cam) cam->object().send_message("Click");
  }
}
