/*
 * Checks the profile store at every update; without a store the notice is hidden, and set_active
 * is called only on a change.
 */
#include "platform/ui/save_notice.h"

#include "platform/core/world.h"
#include "platform/storage/profile_store.h"

namespace zx {

void SaveNotice::describe(Describe<SaveNotice>& d) {
  d.field("notice", &SaveNotice::notice);
}

void SaveNotice::update() {
  if (!notice) return;
  const ProfileStore* p = world().profile();
  const bool show = p && !p->saving();
  if (notice->active_self() != show) notice->set_active(show);
}

}  // namespace zx
