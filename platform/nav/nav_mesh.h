#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "platform/nav/nav_types.h"

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;

namespace zx {

// A loaded navigation mesh and the queries on it. Each mesh owns its own copy of the data,
// since Detour links polygons inside the buffer it is given.
class NavMesh {
 public:
  // Nullptr when the data is not a mesh Detour accepts.
  static std::unique_ptr<NavMesh> load(const std::vector<std::uint8_t>& data);
  ~NavMesh();
  NavMesh(const NavMesh&) = delete;
  NavMesh& operator=(const NavMesh&) = delete;

  struct Point {
    NavPolyRef poly = 0;
    glm::vec3 position{0.f};
  };
  // The nearest point of the mesh inside the box of `half_extents` around `point`.
  std::optional<Point> nearest(const glm::vec3& point, const glm::vec3& half_extents) const;
  // The nearest point within `max_distance` (a sphere).
  std::optional<glm::vec3> sample_position(const glm::vec3& point, float max_distance) const;
  // Corners from the mesh point nearest `from` to the one nearest `to` (inside
  // `half_extents`); Partial when `to` cannot be reached and the path ends as close as it can.
  NavPath calculate_path(const glm::vec3& from, const glm::vec3& to,
                         const glm::vec3& half_extents) const;
  // Walks a straight line along the surface from the mesh point nearest `from`; the hit
  // where it leaves the walkable area, or nullopt when it reaches `to`.
  std::optional<NavHit> raycast(const glm::vec3& from, const glm::vec3& to,
                                const glm::vec3& half_extents) const;

  int polygon_count() const;
  dtNavMesh& detour() const { return *mesh_; }
  dtNavMeshQuery& query() const { return *query_; }
  const dtQueryFilter& filter() const { return *filter_; }

 private:
  NavMesh() = default;
  dtNavMesh* mesh_ = nullptr;
  dtNavMeshQuery* query_ = nullptr;
  std::unique_ptr<dtQueryFilter> filter_;
};

}  // namespace zx
