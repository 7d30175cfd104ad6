#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/nav/nav_types.h"

namespace zx {

// The result of cutting a navigation mesh out of world-space triangles: the serialised
// mesh data, or why there is none.
struct NavBuildResult {
  std::vector<std::uint8_t> data;
  std::string error;
  bool ok() const { return !data.empty(); }
};

// Builds one navigation mesh tile from a triangle soup (three indices per triangle). The
// winding of the triangles does not matter: colliders come from shapes whose winding we
// do not control, and a floor walks the same whichever way it faces.
NavBuildResult build_nav_mesh(std::span<const glm::vec3> vertices, std::span<const int> indices,
                              const NavSettings& settings);

}  // namespace zx
