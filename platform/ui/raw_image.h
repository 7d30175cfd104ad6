#pragma once

#include <string>

#include "platform/core/pixels.h"
#include "platform/ui/graphic.h"

namespace zx {

// A picture that is not a content sprite: a downloaded image or a render target, by the
// name or address its provider knows it by.
class RawImage : public Graphic {
  ZX_COMPONENT(RawImage)
 public:
  std::string texture;
  // Shown in place of the named texture while set.
  RuntimePixels pixels;

  void set_texture(std::string name) { texture = std::move(name); }
  void describe_drawing(UiDrawItem& item) const override;
};

}  // namespace zx
