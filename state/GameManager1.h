#pragma once

#include "platform/scene/describe.h"

namespace zx {
class ProfileStore;
}

// Holder of the settings shared by all scenes.
class GameManager1 : public zx::Component {
  ZX_COMPONENT(GameManager1)
 public:
  static bool isMusicMute;
  static bool isSoundMute;
  static float music_volume;
  static float sound_volume;
  static float PLayerSen;
  static bool make_weapon_selection;

  void awake() override;

  // The session's sensitivity and volumes as stored, clamped to their ranges. Read at every
  // launch, so a later launch does not play with a look sensitivity of 0.
  static void load_session_settings(const zx::ProfileStore& profile);
  static void reset_session();
};
