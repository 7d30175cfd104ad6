#pragma once

#include <memory>

#include "platform/core/object.h"
#include "platform/render/line_renderer.h"
#include "platform/render/material.h"

// A beam from its object to `target`: the line reaches out to the target's distance, the
// beam's texture ("_DisTex") is stretched to match, and the object faces the target.
class LineRenderControl : public zx::Component {
  ZX_COMPONENT(LineRenderControl)
 public:
  zx::Ref<zx::Object> target;
  std::shared_ptr<zx::Material> mat;

  void update() override;
};
