#pragma once

#include <string>

#include <glm/glm.hpp>

#include "platform/scene/describe.h"
#include "platform/ui/pointer_handler.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_fields.h"

namespace zx {

// An on-screen stick on a canvas. The finger that goes down on it (its object needs a
// raycast-target graphic; a transparent Image will do) steers it until it lifts: the offset
// from the centre, in radii, feeds the two axes, 0 inside the dead zone and rising from
// there to 1 at the rim. The centre is the middle of the stick's rectangle (Fixed) or where
// the finger went down (Dynamic). The handle, when set, follows the finger within the rim.
class Joystick : public Component, public PointerHandler {
  ZX_COMPONENT(Joystick)
 public:
  enum class Mode { Fixed, Dynamic };

  float radius = 100.f;    // canvas units
  float dead_zone = 0.1f;  // fraction of the radius
  std::string horizontal_axis = "Horizontal";
  std::string vertical_axis = "Vertical";
  Mode mode = Mode::Fixed;
  Ref<RectTransform> handle;

  glm::vec2 value() const { return value_; }
  bool held() const { return finger_ >= 0; }

  void on_pointer_down(const PointerEvent& e) override;
  void on_begin_drag(const PointerEvent& e) override { follow(e); }
  void on_drag(const PointerEvent& e) override { follow(e); }
  void on_pointer_up(const PointerEvent& e) override;
  void on_disable() override { release(); }

 private:
  void follow(const PointerEvent& e);
  void steer(glm::vec2 position);
  void feed();
  void release();

  int finger_ = -1;
  glm::vec2 centre_{0.f};
  glm::vec2 value_{0.f};
};

template <>
struct FieldCodec<Joystick::Mode> : BoundedEnumCodec<Joystick::Mode, 2> {};

}  // namespace zx
