/*
 * Applies size and orientation changes to the stored pixel size.
 */
#include "platform/render/screen.h"

#include <algorithm>
#include <utility>

namespace zx {

void Screen::set_size(int width, int height) {
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
}

void Screen::set_orientation(ScreenOrientation orientation) {
  orientation_ = orientation;
  if (orientation == ScreenOrientation::Auto) return;
  const bool want_portrait = orientation == ScreenOrientation::Portrait ||
                             orientation == ScreenOrientation::PortraitUpsideDown;
  // From 1280x720, Portrait gives 720x1280, and PortraitUpsideDown then swaps nothing. A square
  // screen counts as landscape.
  if (want_portrait != (height_ > width_)) std::swap(width_, height_);
}

}  // namespace zx
