#include "player/PainFade.h"

#include "platform/core/world.h"

void PainFade::describe(zx::Describe<PainFade>& d) {
  d.field("delay", &PainFade::delay)
      .field("BloodImages", &PainFade::BloodImages)
      .field("painImageComponent", &PainFade::painImageComponent);
}

void PainFade::awake() {
  if (!painImageComponent)
    if (auto* image = object().get_component<zx::Image>()) painImageComponent = zx::ref_to(*image);
}

void PainFade::FadeIn(zx::Color color, float fadeLength) {
  if (!painImageComponent) return;
  if (!BloodImages.empty() && painImageComponent->color.a < 0.1f)
    painImageComponent->sprite =
        BloodImages[world().random().range(0, static_cast<int>(BloodImages.size()))];
  stop_routine(fade_);
  fade_ = start_routine(fade(color, fadeLength));
}

void PainFade::StopFade() {
  stop_routine(fade_);
  fade_ = {};
  if (painImageComponent) painImageComponent->color.a = 0.f;
}

zx::Routine PainFade::fade(zx::Color color, float fadeLength) {
  const float start_alpha = zx::clamp01(color.a);
  painImageComponent->color = color;
  painImageComponent->color.a = start_alpha;
  const double began = world().time().time();
  while (painImageComponent) {
    const float t =
        fadeLength > 0.f ? static_cast<float>((world().time().time() - began) / fadeLength) : 1.f;
    painImageComponent->color.a = start_alpha * (1.f - zx::clamp01(t));
    if (t >= 1.f) break;
    co_await zx::next_frame();
  }
}

bool PainFade::fading() const {
  return fade_ && world().scheduler().is_running(fade_);
}
