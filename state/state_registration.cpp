/*
 * Adds four component types to the caller's registry; the includes supply the definitions of those
 * types.
 */
#include "state/state_registration.h"

#include "state/GameManager1.h"
#include "state/array_start_pos.h"
#include "state/game_data.h"
#include "state/show_values.h"

void register_state_components(zx::Registry& r) {
  r.add<GameManager1>();
  r.add<game_data>();
  r.add<array_start_pos>();
  r.add<show_values>();
}
