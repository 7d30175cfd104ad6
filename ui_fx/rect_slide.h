#pragma once

#include <glm/glm.hpp>

#include "platform/scene/describe.h"

// A widget that its animator's states slide `offset` away from its rest place and back, as
// the house ads' privacy button does. It runs on real time, so a paused battle does not stop
// it halfway.
class rect_slide : public zx::Component {
  ZX_COMPONENT(rect_slide)
 public:
  glm::vec2 offset{0.f};
  float seconds = 0.25f;

  void awake() override;
  void update() override;

  void slide_out();
  void slide_back();

 private:
  void place();

  glm::vec2 rest_{0.f};
  float progress_ = 0.f;  // 0 at rest, 1 moved out by `offset`
  float goal_ = 0.f;
};
