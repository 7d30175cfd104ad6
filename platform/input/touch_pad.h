#pragma once

#include <string>

#include "platform/scene/describe.h"
#include "platform/ui/pointer_handler.h"

namespace zx {

// A look area on a canvas (its object needs a raycast-target graphic): the finger that goes
// down on it feeds its travel, in canvas units times the sensitivity, to two per-frame axes,
// so that looking reads the same on every screen size.
class TouchPad : public Component, public PointerHandler {
  ZX_COMPONENT(TouchPad)
 public:
  float sensitivity = 0.1f;
  std::string horizontal_axis = "Mouse X";
  std::string vertical_axis = "Mouse Y";

  bool held() const { return finger_ >= 0; }

  void on_pointer_down(const PointerEvent& e) override;
  void on_begin_drag(const PointerEvent& e) override { feed(e); }
  void on_drag(const PointerEvent& e) override { feed(e); }
  void on_pointer_up(const PointerEvent& e) override;
  void on_disable() override { finger_ = -1; }

 private:
  void feed(const PointerEvent& e);

  int finger_ = -1;
};

}  // namespace zx
