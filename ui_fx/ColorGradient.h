#pragma once

#include <vector>

#include "platform/core/math.h"
#include "platform/ui/mesh_effect.h"

// A vertical gradient over a graphic: the top corners of each quad take `topColor`, the
// bottom ones `bottomColor`, in place of the graphic's own colour.
class ColorGradient : public zx::MeshEffect {
  ZX_COMPONENT(ColorGradient)
 public:
  zx::Color topColor = zx::Color::white();
  zx::Color bottomColor = zx::Color::black();

  void modify_mesh(std::vector<zx::UiVertex>& stream) const override;
};
