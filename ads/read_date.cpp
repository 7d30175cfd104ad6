/*
 * Decides whether the release day has come and remembers a yes in the profile. Check_For_Release
 * looks at the stored flag first, and only when it is unset reads the device's day and passes
 * control to the derived class's compare_to_release.
 */
#include "ads/read_date.h"

#include "platform/core/world.h"
#include "platform/device/device.h"
#include "platform/storage/profile_store.h"
#include "state/profile_keys.h"

bool read_date::dev_release = false;

namespace release_gate {

bool already_released(zx::World& world) {
  zx::ProfileStore* p = world.profile();
  // With no profile nothing can be remembered, so every check goes by the date.
  if (!p) return false;
  if (!p->has_key(keys::kDevRel)) p->set_int(keys::kDevRel, 0);
  return p->get_int(keys::kDevRel, 0) != 0;
}

void read_today(zx::World& world, int& day, int& month, int& year) {
  const auto* device = world.service<zx::Device>();
  const zx::UtcDate today = device ? device->utc_date() : zx::UtcDate{};
  day = today.day;
  month = today.month;
  year = today.year;
}

bool reached(int day, int month, int year, int expected_day, int expected_month,
             int expected_year) {
  // Year decides first, then month, then day. Against 28 May 2016, 27 May is before, while 1 June
  // counts as reached because month 6 is past 5 and the day is not compared.
  const bool before = year < expected_year || (year == expected_year && month < expected_month) ||
                      (year == expected_year && month == expected_month && day < expected_day);
  return !before;
}

void store_released(zx::World& world) {
  if (zx::ProfileStore* p = world.profile()) p->set_int(keys::kDevRel, 1);
}

}  // namespace release_gate

void release_check::Check_For_Release() {
  if (release_gate::already_released(world())) {
    set_released(true);
    return;
  }
  release_gate::read_today(world(), date, month, year);
  compare_to_release();
}

bool release_check::release_day_reached() const {
  return release_gate::reached(date, month, year, expected_date, expected_month, expected_year);
}

void read_date::describe(zx::Describe<read_date>& d) {
  describe_common(d);
}

void read_date::compare_to_release() {
  dev_release = release_day_reached();
  if (dev_release) release_gate::store_released(world());
}
