#pragma once

#include "platform/scene/describe.h"

namespace zx {

// Where the game is heard from: 3D sounds fade and pan by their place relative to this
// object. Put one on the main camera; with several enabled, the first enabled one hears.
class AudioListener : public Component {
  ZX_COMPONENT(AudioListener)
 public:
  void on_enable() override;
  void on_disable() override;
};

}  // namespace zx
