/*
 * Copies the stored music volume into the battle session whenever the slider applies it.
 */
#include "audio/music_value.h"

#include "state/battle_session.h"

void music_value::describe(zx::Describe<music_value>& d) {
  describe_common(d);
}

void music_value::apply(float stored) {
  battle_session().music_volume = stored;
}
