/*
 * Registers the two slot lists by name and adds no behaviour.
 */
#include "menus/level_selection_locking.h"

void level_selection_locking::describe(zx::Describe<level_selection_locking>& d) {
  d.field("unlocked_levels", &level_selection_locking::unlocked_levels)
      .field("locked_levels", &level_selection_locking::locked_levels);
}
