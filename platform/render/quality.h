#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zx {

enum class QualityLevel { Low, Medium, High };

// What a drawer spends on a picture. Low keeps software GL and weak machines fluid: no
// shadow map (small objects still get contact shadows), no anti-aliasing, a short view.
struct RenderQuality {
  QualityLevel level = QualityLevel::Medium;
  int shadow_map_size = 1024;   // texels a side; 0: no shadow map
  int samples = 4;              // anti-aliasing samples per pixel; 0: none
  float draw_distance = 110.f;  // metres; farther objects are not drawn, the fog hides the cut
  bool surface_maps = true;     // normal, emissive and metal-roughness pictures of models

  static RenderQuality of(QualityLevel level);
};

// "low", "medium", "high"; anything else is empty.
std::optional<QualityLevel> parse_quality(std::string_view text);
std::string quality_name(QualityLevel level);

}  // namespace zx
