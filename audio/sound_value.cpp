/*
 * Copies the stored sound volume into the battle session whenever the slider applies it.
 */
#include "audio/sound_value.h"

#include "state/battle_session.h"

void sound_value::describe(zx::Describe<sound_value>& d) {
  describe_common(d);
}

void sound_value::apply(float stored) {
  battle_session().sound_volume = stored;
}
