/*
 * Maps each quality level to its render settings and converts levels to and from text.
 */
#include "platform/render/quality.h"

namespace zx {

RenderQuality RenderQuality::of(QualityLevel level) {
  RenderQuality q;
  q.level = level;
  // Cases set only what they change; a value outside the enum keeps the struct's defaults, which
  // equal Medium's numbers.
  switch (level) {
    case QualityLevel::Low:
      q.shadow_map_size = 0;
      q.samples = 0;
      q.draw_distance = 70.f;
      q.surface_maps = false;
      break;
    case QualityLevel::Medium:
      q.shadow_map_size = 1024;
      q.samples = 4;
      q.draw_distance = 110.f;
      break;
    case QualityLevel::High:
      q.shadow_map_size = 2048;
      q.samples = 4;
      q.draw_distance = 200.f;
      break;
  }
  return q;
}

std::optional<QualityLevel> parse_quality(std::string_view text) {
  // Matching is exact and case-sensitive, so "High" gives an empty result.
  if (text == "low") return QualityLevel::Low;
  if (text == "medium") return QualityLevel::Medium;
  if (text == "high") return QualityLevel::High;
  return std::nullopt;
}

std::string quality_name(QualityLevel level) {
  switch (level) {
    case QualityLevel::Low:
      return "low";
    case QualityLevel::Medium:
      return "medium";
    case QualityLevel::High:
      return "high";
  }
  // Reached only by a value outside the enum.
  return "medium";
}

}  // namespace zx
