#pragma once

#include <string>

#include "platform/ui/graphic.h"
#include "platform/ui/ui_fields.h"

namespace zx {

// A label. Not a raycast target unless asked, so that a caption reaching past its button
// never swallows presses meant for what lies below it.
class Text : public Graphic {
  ZX_COMPONENT(Text)
 public:
  enum class Alignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
  };

  Text() { raycast_target = false; }

  std::string text;
  int font_size = 24;  // canvas units
  Alignment alignment = Alignment::UpperLeft;

  void set_text(std::string value) { text = std::move(value); }
  void describe_drawing(UiDrawItem& item) const override;
};

template <>
struct FieldCodec<Text::Alignment> : BoundedEnumCodec<Text::Alignment, 9> {};

}  // namespace zx
