#pragma once

#include <string>

#include "platform/scene/describe.h"
#include "platform/ui/pointer_handler.h"

namespace zx {

// An on-screen button that holds a named Input button down while any finger that went down
// on it stays on the screen (its object needs a raycast-target graphic).
class TouchButton : public Component, public PointerHandler {
  ZX_COMPONENT(TouchButton)
 public:
  std::string button = "Fire1";

  bool held() const { return fingers_ > 0; }

  void on_pointer_down(const PointerEvent& e) override;
  void on_pointer_up(const PointerEvent& e) override;
  void on_disable() override;

 private:
  void feed(bool down);

  int fingers_ = 0;
};

}  // namespace zx
