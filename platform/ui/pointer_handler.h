#pragma once

#include <glm/glm.hpp>

namespace zx {

// One finger as the UI event system reports it, in screen pixels from the bottom-left.
struct PointerEvent {
  int finger_id = 0;
  glm::vec2 position{0.f};
  glm::vec2 delta{0.f};
  glm::vec2 press_position{0.f};
};

// Implemented by components (besides Component) that follow fingers: on-screen sticks, look
// pads, sliders, scroll strips. The nearest enabled handler above the topmost raycast target
// under a finger gets its down; that finger's later events go to the same handler wherever
// it moves, until it lifts. A drag begins once the finger has moved drag_threshold pixels
// from its press: the move that begins it comes with on_begin_drag alone, its delta covering
// the whole way from the press, and every later move with on_drag.
class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual void on_pointer_down(const PointerEvent&) {}
  virtual void on_pointer_up(const PointerEvent&) {}
  virtual void on_begin_drag(const PointerEvent&) {}
  virtual void on_drag(const PointerEvent&) {}
  virtual void on_end_drag(const PointerEvent&) {}
};

}  // namespace zx
