#pragma once

#include <vector>

#include "platform/core/assets.h"
#include "platform/core/math.h"
#include "platform/scene/describe.h"
#include "platform/ui/image.h"

// A full-screen flash on an Image: FadeIn shows a colour at once and lets its alpha run down
// to nothing over the given time. The pain flash and the respawn fade both use it.
class PainFade : public zx::Component {
  ZX_COMPONENT(PainFade)
 public:
  float delay = 10.f;  // declared by the kit's pain screen; the fade length rules here
  std::vector<zx::SpriteRef> BloodImages;
  zx::Ref<zx::Image> painImageComponent;

  void awake() override;
  void FadeIn(zx::Color color, float fadeLength);
  // Stops a running fade and clears the screen.
  void StopFade();
  bool fading() const;

 private:
  zx::Routine fade(zx::Color color, float fadeLength);
  zx::RoutineId fade_;
};
