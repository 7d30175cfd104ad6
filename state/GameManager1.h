#pragma once

#include "platform/scene/describe.h"

namespace zx {
class ProfileStore;
}

// Holder of the settings shared by all scenes. Its class-wide names are bound to the session
// record (state/battle_session.h).
class GameManager1 : public zx::Component {
  ZX_COMPONENT(GameManager1)
 public:
  void awake() override;

  // The session's sensitivity and volumes as stored, clamped to their ranges. Read at every
  // launch, so a later launch does not play with a look sensitivity of 0.
  static void load_session_settings(const zx::ProfileStore& profile);
  static void reset_session();
};
