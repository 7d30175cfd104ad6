#include "ui_fx/ColorGradient.h"

void ColorGradient::describe(zx::Describe<ColorGradient>& d) {
  d.field("topColor", &ColorGradient::topColor).field("bottomColor", &ColorGradient::bottomColor);
}

void ColorGradient::modify_mesh(std::vector<zx::UiVertex>& stream) const {
  // Only whole quads: a stray triangle at the end keeps its colours.
  const size_t quads = stream.size() / 6;
  for (size_t q = 0; q < quads; ++q) {
    zx::UiVertex* v = &stream[q * 6];
    for (int i : {0, 1, 5}) v[i].color = topColor;
    for (int i : {2, 3, 4}) v[i].color = bottomColor;
  }
}
