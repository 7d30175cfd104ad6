/*
 * Keeps the whole state of the flash in the image's colour: FadeIn sets the alpha, update eases it
 * to zero, and the other methods read or clear it. No timer or flag runs beside it, so anything
 * else that changes the image's alpha changes the flash too.
 */
#include "player/PainFade.h"

#include "platform/core/world.h"

namespace {
// Below this the flash is gone.
constexpr float kInvisible = 1e-3f;
}  // namespace

void PainFade::describe(zx::Describe<PainFade>& d) {
  d.field("delay", &PainFade::delay)
      .field("BloodImages", &PainFade::BloodImages)
      .field("painImageComponent", &PainFade::painImageComponent);
}

void PainFade::find_image() {
  if (!painImageComponent)
    if (auto* image = object().get_component<zx::Image>()) painImageComponent = zx::ref_to(*image);
}

void PainFade::awake() {
  find_image();
}

void PainFade::start() {
  find_image();
}

void PainFade::FadeIn(zx::Color color, float fadeLength) {
  find_image();
  zx::Image* image = painImageComponent.get();
  if (!image) return;
  // A new picture is drawn only below alpha 0.1, so one still visible is not swapped; from 0.1 up
  // to 0.2 the flash restarts with the same picture.
  if (!BloodImages.empty() && image->color.a < 0.1f)
    image->sprite = BloodImages[static_cast<size_t>(
        world().random().range(0, static_cast<int>(BloodImages.size())))];
  if (image->color.a >= 0.2f) return;
  // A blood picture brings its own colours.
  const zx::Color tint = image->sprite.empty() ? color : zx::Color::white();
  // Despite its name fadeLength is an opacity: 1.5 becomes 1.
  image->color = {tint.r, tint.g, tint.b, zx::clamp01(fadeLength)};
}

void PainFade::update() {
  zx::Image* image = painImageComponent.get();
  if (!image || image->color.a <= 0.f) return;
  // The clamp stops a long frame overshooting: delay 10 over 0.2 seconds gives 2, cut to 1.
  const float k = zx::clamp01(delay * world().time().delta_time());
  zx::Color& c = image->color;
  if (!image->sprite.empty()) {
    c.r = zx::lerp(c.r, 1.f, k);
    c.g = zx::lerp(c.g, 1.f, k);
    c.b = zx::lerp(c.b, 1.f, k);
  }
  c.a = zx::lerp(c.a, 0.f, k);
  // Easing by a share of the rest only approaches zero, so the tail is cut to let fading() turn
  // false.
  if (c.a < kInvisible) c.a = 0.f;
}

void PainFade::StopFade() {
  if (painImageComponent) painImageComponent->color.a = 0.f;
}

bool PainFade::fading() const {
  return painImageComponent && painImageComponent->color.a > 0.f;
}
