/*
 * Publishes the look sensitivity: a stored 1 gives SensitivityNew 1 and sensitivityAmt 2.
 */
#include "audio/sensitivity_value.h"

#include "player/SmoothMouseLook.h"
#include "state/battle_session.h"

void sensitivity_value::describe(zx::Describe<sensitivity_value>& d) {
  describe_common(d);
}

void sensitivity_value::apply(float stored) {
  battle_session().SensitivityNew = stored;
  SmoothMouseLook::sensitivityAmt = stored * 2.f;
}
