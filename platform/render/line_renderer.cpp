/*
 * Turns a strip's positions into what drawing needs: points in world space, and for each a 0..1
 * fraction by length, which width_at and color_at take as t. Results are computed afresh from the
 * public fields, so an edit needs no refresh call.
 */
#include "platform/render/line_renderer.h"

#include "platform/core/transform.h"

namespace zx {

void LineRenderer::describe(Describe<LineRenderer>& d) {
  d.field("positions", &LineRenderer::positions)
      .field("start_width", &LineRenderer::start_width)
      .field("end_width", &LineRenderer::end_width)
      .field("start_color", &LineRenderer::start_color)
      .field("end_color", &LineRenderer::end_color)
      .field("use_world_space", &LineRenderer::use_world_space)
      .field("material", &LineRenderer::material);
}

void LineRenderer::set_position_count(size_t count) {
  const glm::vec3 fill = positions.empty() ? glm::vec3(0.f) : positions.back();
  positions.resize(count, fill);
}

void LineRenderer::set_position(size_t index, const glm::vec3& p) {
  // An index past the end is ignored rather than growing the strip.
  if (index < positions.size()) positions[index] = p;
}

std::vector<glm::vec3> LineRenderer::world_positions() const {
  if (use_world_space) return positions;
  const glm::mat4 m = transform().local_to_world();
  std::vector<glm::vec3> out;
  out.reserve(positions.size());
  for (const glm::vec3& p : positions) out.emplace_back(m * glm::vec4(p, 1.f));
  return out;
}

float LineRenderer::width_at(float t) const {
  return lerp(start_width, end_width, t);
}

Color LineRenderer::color_at(float t) const {
  return {lerp(start_color.r, end_color.r, t), lerp(start_color.g, end_color.g, t),
          lerp(start_color.b, end_color.b, t), lerp(start_color.a, end_color.a, t)};
}

std::vector<float> LineRenderer::position_fractions() const {
  // Measured in world space, so an object's uneven scale counts in the fractions.
  const std::vector<glm::vec3> points = world_positions();
  std::vector<float> out(points.size(), 0.f);
  float total = 0.f;
  for (size_t i = 1; i < points.size(); ++i) {
    total += glm::length(points[i] - points[i - 1]);
    out[i] = total;
  }
  // Starting at 1 leaves the first point at 0 and keeps a single point from dividing by 0. Points
  // at 0, 1 and 4 on a line give 0, 0.25 and 1.
  for (size_t i = 1; i < out.size(); ++i)
    // A strip of zero length spreads evenly, so its colours still run start to end.
    out[i] =
        total > 0.f ? out[i] / total : static_cast<float>(i) / static_cast<float>(out.size() - 1);
  return out;
}

}  // namespace zx
