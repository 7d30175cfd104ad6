#pragma once

#include <glm/glm.hpp>

#include "platform/ui/image.h"

// A slash drawn across the screen by its child's fill, then stretched out to a random width.
class scratch_effect : public zx::Component {
  ZX_COMPONENT(scratch_effect)
 public:
  float time_of_scrath = 0.25f;
  float time_of_scaling = 1.5f;
  zx::Ref<zx::Image> child_image;
  glm::vec3 initial_scale{1.f};
  glm::vec3 final_scale{1.f};

  void start() override;
  void update() override;

 private:
  float drawn_ = 0.f;
  float scaled_ = 0.f;
  bool done_ = false;
};
