/*
 * Reads one float setting and forces it into its range.
 */
#include "audio/settings_values.h"

#include <algorithm>
#include <cmath>

#include "platform/storage/profile_store.h"

float read_setting(const zx::ProfileStore& p, std::string_view key, float lo, float hi,
                   float fallback) {
  const float v = p.get_float(key, fallback);
  // std::clamp would let NaN through, hence the finite check first.
  return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback;
}
