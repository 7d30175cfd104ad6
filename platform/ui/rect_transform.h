#pragma once

#include <glm/glm.hpp>

#include "platform/scene/describe.h"

namespace zx {

class Canvas;

// An axis-aligned rectangle; on screen in pixels from the bottom-left corner, y up.
struct Rect {
  glm::vec2 min{0.f};
  glm::vec2 max{0.f};

  glm::vec2 size() const { return max - min; }
  glm::vec2 center() const { return (min + max) * 0.5f; }
  // The lower and left edges belong to the rectangle, the upper and right ones do not, so
  // that two rectangles sharing an edge never both contain a point.
  bool contains(glm::vec2 p) const {
    return p.x >= min.x && p.x < max.x && p.y >= min.y && p.y < max.y;
  }
  bool operator==(const Rect&) const = default;
};

// How an object's rectangle (in its parent's canvas units) lands on the screen:
// screen = origin + scale * p. Scale carries the canvas scale and every local scale above.
struct UiSpace {
  Rect rect;
  glm::vec2 origin{0.f};
  glm::vec2 scale{1.f};

  glm::vec2 to_screen(glm::vec2 p) const { return origin + scale * p; }
  // Normalised, so that a mirrored (negative) scale still gives min below max.
  Rect screen_rect() const {
    const glm::vec2 a = to_screen(rect.min), b = to_screen(rect.max);
    return {glm::min(a, b), glm::max(a, b)};
  }
};

// The layout of one UI object, relative to its parent's rectangle. The anchors are fractions
// of the parent's rectangle; size_delta is the size beyond the anchors' span and
// anchored_position the offset of the pivot from the anchors' reference point, both in
// canvas units (the canvas' reference resolution). The object's transform scale (x, y)
// scales the rectangle about its pivot, children included; its position and rotation play
// no part in the layout.
class RectTransform : public Component {
  ZX_COMPONENT(RectTransform)
 public:
  glm::vec2 anchor_min{0.5f, 0.5f};
  glm::vec2 anchor_max{0.5f, 0.5f};
  glm::vec2 pivot{0.5f, 0.5f};
  glm::vec2 anchored_position{0.f};
  glm::vec2 size_delta{100.f, 100.f};

  // Rectangle in pixels on the screen, laid out from the nearest canvas above.
  Rect screen_rect() const;
  // Rectangle in canvas units, in the parent's frame.
  Rect rect() const { return space().rect; }
  UiSpace space() const;

  void set_anchors(glm::vec2 min, glm::vec2 max) {
    anchor_min = min;
    anchor_max = max;
  }
};

// Lays a child out within its parent's space. A child without a RectTransform fills its
// parent.
UiSpace child_space(const UiSpace& parent, const RectTransform* rt, const Transform& t);

// The object's space on the screen: from its outermost canvas down (a plain screen-sized
// space when there is no canvas above).
UiSpace ui_space_of(const Object& object);

}  // namespace zx
