#include "ads/read_date_starter.h"

#include "ads/read_date.h"
#include "menus/preloadingscene.h"
#include "platform/core/world.h"
#include "platform/storage/profile_store.h"
#include "state/profile_keys.h"

bool read_date_starter::dev_release = false;

void read_date_starter::describe(zx::Describe<read_date_starter>& d) {
  describe_common(d);
}

void read_date_starter::compare_to_release() {
  if (!release_day_reached()) {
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
