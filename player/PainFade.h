#pragma once

#include <vector>

#include "platform/core/assets.h"
#include "platform/core/math.h"
#include "platform/scene/describe.h"
#include "platform/ui/image.h"

// A full-screen flash on an Image: FadeIn shows one of the blood pictures at once (a plain
// image shows the given colour instead) and every frame the flash eases back to nothing.
class PainFade : public zx::Component {
  ZX_COMPONENT(PainFade)
 public:
  float delay = 10.f;  // share of the way to transparent per second
  std::vector<zx::SpriteRef> BloodImages;
  zx::Ref<zx::Image> painImageComponent;

  void awake() override;
  void start() override;
  void update() override;

  // Only while the flash has mostly faded (alpha below 0.2) does a new one start, at alpha
  // fadeLength.
  void FadeIn(zx::Color color, float fadeLength);
  // Clears the screen at once.
  void StopFade();
  bool fading() const;

 private:
  void find_image();
};
