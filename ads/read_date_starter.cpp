#include "ads/read_date_starter.h"

#include "ads/read_date.h"
#include "menus/preloadingscene.h"
#include "platform/core/world.h"
#include "platform/storage/profile_store.h"
#include "state/profile_keys.h"

bool read_date_starter::dev_release = false;

void read_date_starter::describe(zx::Describe<read_date_starter>& d) {
  d.static_field("dev_release", &dev_release)
      .field("date", &read_date_starter::date)
      .field("month", &read_date_starter::month)
      .field("year", &read_date_starter::year)
      .field("expected_date", &read_date_starter::expected_date)
      .field("expected_month", &read_date_starter::expected_month)
      .field("expected_year", &read_date_starter::expected_year)
      .op("Check_For_Release", &read_date_starter::Check_For_Release)
      .op("compare_to_release", &read_date_starter::compare_to_release);
}

void read_date_starter::Check_For_Release() {
  if (release_gate::already_released(world())) {
    dev_release = true;
    return;
  }
  release_gate::read_today(world(), date, month, year);
  compare_to_release();
}

void read_date_starter::compare_to_release() {
  if (!release_gate::reached(date, month, year, expected_date, expected_month, expected_year)) {
    dev_release = false;
    return;
  }
  const zx::ProfileStore* p = world().profile();
  const bool held_back = p && p->get_string(keys::kWhichCountry, "") == "Pakistan";
  // The start-up controller sets the flag in its start, after this check has run; a
  // development build is what sets it, so that is asked directly.
  const bool ignore_country = preloadingscene::ignore_country || world().development_build();
  if (held_back && !ignore_country) return;
  dev_release = true;
  release_gate::store_released(world());
}
