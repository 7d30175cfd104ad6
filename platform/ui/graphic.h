#pragma once

#include "platform/core/math.h"
#include "platform/scene/describe.h"

namespace zx {

struct UiDrawItem;

// Something drawn on a canvas: the base of Image, RawImage and Text. Only raycast targets
// take presses; one covers whatever lies below it, whether or not it has a button.
class Graphic : public Component {
 public:
  Color color = Color::white();
  bool raycast_target = true;

  // Fills in what this graphic draws (kind, source, text, fill); the rectangle and the
  // tint are filled in by the caller.
  virtual void describe_drawing(UiDrawItem& item) const = 0;
};

template <class T>
void describe_graphic(Describe<T>& d) {
  d.field("color", static_cast<Color T::*>(&T::color))
      .field("raycast_target", static_cast<bool T::*>(&T::raycast_target));
}

}  // namespace zx
