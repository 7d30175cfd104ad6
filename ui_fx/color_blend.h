/*
 * Color helpers for the alpha fades: one replaces a color's alpha, the other mixes two colors,
 * alpha included.
 */
#pragma once

#include "platform/core/math.h"

inline zx::Color with_alpha(zx::Color c, float a) {
  c.a = a;
  return c;
}

// Channel by channel, factor clamped to 0..1.
inline zx::Color blend_color(const zx::Color& from, const zx::Color& to, float factor) {
  return {zx::lerp(from.r, to.r, factor), zx::lerp(from.g, to.g, factor),
          zx::lerp(from.b, to.b, factor), zx::lerp(from.a, to.a, factor)};
}
