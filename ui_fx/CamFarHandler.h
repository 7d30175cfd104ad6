#pragma once

#include "platform/render/camera.h"

// Gives the camera's layer 29 a culling distance of its own (`Val`), every other layer the
// far plane; set again every frame, so nothing else can change it.
class CamFarHandler : public zx::Component {
  ZX_COMPONENT(CamFarHandler)
 public:
  float Val = -20.f;

  void start() override { apply(); }
  void update() override { apply(); }

 private:
  void apply();
};
