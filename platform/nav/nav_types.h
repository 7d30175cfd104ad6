#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/math.h"

namespace zx {

// How a navigation mesh is cut from the scene's geometry. The defaults suit human-sized
// walkers: the mesh keeps `agent_radius` away from walls and skips spaces lower than
// `agent_height`.
struct NavSettings {
  float agent_radius = 0.4f;
  float agent_height = 1.8f;
  float max_climb = 0.4f;  // highest step walked up without a ramp
  float max_slope = 45.f;  // degrees
  float cell_size = 0.2f;  // horizontal voxel size; half the radius keeps erosion exact
  float cell_height = 0.1f;
  LayerMask walkable_layers = LayerMask::everything();
  int max_agents = 256;
  // How far a destination or a placement may lie from the mesh and still be moved onto it.
  glm::vec3 search_extents{5.f, 5.f, 5.f};

  bool operator==(const NavSettings&) const = default;
};

enum class NavPathStatus { Complete, Partial, Invalid };

// A path as corners, the first at the start and the last at the (reachable) end.
struct NavPath {
  std::vector<glm::vec3> corners;
  NavPathStatus status = NavPathStatus::Invalid;
  float length() const;
};

// Where a ray along the mesh surface left the walkable area.
struct NavHit {
  glm::vec3 position{0.f};
  glm::vec3 normal{0.f};
  float distance = 0.f;
};

using NavPolyRef = std::uint32_t;

}  // namespace zx
