#pragma once

#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/math.h"
#include "platform/render/material.h"
#include "platform/scene/describe.h"

namespace zx {

// A strip of connected segments through its positions, its width and colour blended from
// start to end along the strip's length. Positions are in world space, or in the object's
// space (following the object) when use_world_space is off.
class LineRenderer final : public Component {
  ZX_COMPONENT(LineRenderer)
 public:
  std::vector<glm::vec3> positions;
  float start_width = 0.1f;
  float end_width = 0.1f;
  Color start_color = Color::white();
  Color end_color = Color::white();
  bool use_world_space = true;
  // What the strip is drawn with; none draws it in its plain colours.
  std::shared_ptr<Material> material;

  size_t position_count() const { return positions.size(); }
  // New points repeat the last one (or the origin), so a strip grows without jumping.
  void set_position_count(size_t count);
  void set_position(size_t index, const glm::vec3& p);

  // Positions as a drawer needs them.
  std::vector<glm::vec3> world_positions() const;
  // Width and colour at a point of the strip, t from 0 (first position) to 1 (last).
  float width_at(float t) const;
  Color color_at(float t) const;
  // Where each position sits along the strip, 0..1 by length.
  std::vector<float> position_fractions() const;
};

}  // namespace zx
