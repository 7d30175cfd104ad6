#pragma once

#include <memory>

#include <glm/glm.hpp>

namespace zx {

// Pixels made while the game runs (a downloaded picture, a part cut out of one), shown by the
// UI in place of a content file. RGBA, 4 bytes a pixel, rows from the top. Shared, so a widget
// showing them keeps them alive; the drawer knows them by the address of their first byte.
struct RuntimePixels {
  std::shared_ptr<const unsigned char> rgba;
  glm::ivec2 size{0};

  explicit operator bool() const { return rgba && size.x > 0 && size.y > 0; }
  bool operator==(const RuntimePixels&) const = default;

  // From any picture with `width`, `height` and an `rgba` vector; empty when the vector does
  // not hold 4 bytes for each pixel.
  template <class P>
  static RuntimePixels of(const std::shared_ptr<const P>& p) {
    if (!p || p->width <= 0 || p->height <= 0 ||
        p->rgba.size() != static_cast<size_t>(p->width) * p->height * 4)
      return {};
    return {std::shared_ptr<const unsigned char>(p, p->rgba.data()), {p->width, p->height}};
  }
};

}  // namespace zx
