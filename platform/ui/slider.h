#pragma once

#include <vector>

#include "platform/ui/binding.h"
#include "platform/ui/pointer_handler.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_fields.h"

namespace zx {

// A value between min_value and max_value, set by pressing or dragging along the slider's
// own rectangle. The fill rectangle's anchors span the value, the handle's anchors sit at
// it; on_value_changed bindings without an argument receive the new value.
class Slider : public Selectable, public PointerHandler {
  ZX_COMPONENT(Slider)
 public:
  enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

  float min_value = 0.f;
  float max_value = 1.f;
  bool whole_numbers = false;
  Direction direction = Direction::LeftToRight;
  Ref<RectTransform> fill_rect;
  Ref<RectTransform> handle_rect;
  std::vector<Binding> on_value_changed;

  // Always within the range (and whole when asked), however the stored value was written.
  float value() const { return constrain(value_); }
  void set_value(float v);
  float normalized_value() const;

  void awake() override { show(); }
  void on_pointer_down(const PointerEvent& e) override { follow(e.position); }
  void on_begin_drag(const PointerEvent& e) override { follow(e.position); }
  void on_drag(const PointerEvent& e) override { follow(e.position); }

 private:
  float constrain(float v) const;
  void follow(glm::vec2 screen_point);
  void show();

  float value_ = 0.f;
};

template <>
struct FieldCodec<Slider::Direction> : BoundedEnumCodec<Slider::Direction, 4> {};

}  // namespace zx
