/*
 * Wraps a single-tile Detour mesh and its query object. Loading copies the data into a buffer the
 * mesh then owns. The path and ray queries first snap their start to the mesh through nearest,
 * then hand the polygon found to Detour, and give back an empty result when a step fails.
 */
#include "platform/nav/nav_mesh.h"

#include <cfloat>
#include <cstring>
#include <type_traits>

#include <recastnavigation/DetourAlloc.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>

namespace zx {

static_assert(std::is_same_v<dtPolyRef, NavPolyRef>, "Detour built with wider polygon refs");

namespace {
constexpr int kQueryNodes = 2048;
constexpr int kMaxPathPolys = 512;
constexpr int kMaxCorners = 256;
}  // namespace

float NavPath::length() const {
  float total = 0.f;
  for (size_t i = 1; i < corners.size(); ++i) total += glm::distance(corners[i - 1], corners[i]);
  return total;
}

std::unique_ptr<NavMesh> NavMesh::load(const std::vector<std::uint8_t>& data) {
  if (data.empty()) return nullptr;
  // The constructor is private, which rules out make_unique. From here on an early return frees
  // what was allocated through the destructor; the Detour free functions accept null.
  std::unique_ptr<NavMesh> m(new NavMesh());
  m->mesh_ = dtAllocNavMesh();
  m->query_ = dtAllocNavMeshQuery();
  if (!m->mesh_ || !m->query_) return nullptr;
  // Allocated with dtAlloc because the mesh, given DT_TILE_FREE_DATA, releases it with dtFree.
  auto* copy = static_cast<unsigned char*>(dtAlloc(data.size(), DT_ALLOC_PERM));
  if (!copy) return nullptr;
  std::memcpy(copy, data.data(), data.size());
  if (dtStatusFailed(m->mesh_->init(copy, static_cast<int>(data.size()), DT_TILE_FREE_DATA))) {
    // A failed init has not taken the buffer over, so it is still ours to free.
    dtFree(copy);
    return nullptr;
  }
  if (dtStatusFailed(m->query_->init(m->mesh_, kQueryNodes))) return nullptr;
  m->filter_ = std::make_unique<dtQueryFilter>();
  return m;
}

NavMesh::~NavMesh() {
  // The query refers to the mesh, so it goes first.
  dtFreeNavMeshQuery(query_);
  dtFreeNavMesh(mesh_);
}

std::optional<NavMesh::Point> NavMesh::nearest(const glm::vec3& point,
                                               const glm::vec3& half_extents) const {
  Point p;
  // Detour reports success with a zero reference when the box holds no polygon, so both are
  // checked.
  if (dtStatusFailed(query_->findNearestPoly(&point.x, &half_extents.x, filter_.get(), &p.poly,
                                             &p.position.x)) ||
      p.poly == 0)
    return std::nullopt;
  return p;
}

std::optional<glm::vec3> NavMesh::sample_position(const glm::vec3& point,
                                                  float max_distance) const {
  // Negated so that NaN is turned away as well as a negative distance.
  if (!(max_distance >= 0.f)) return std::nullopt;
  const auto p = nearest(point, glm::vec3(max_distance));
  // The search box reaches past the sphere: an offset of (0.9, 0, 0.9) fits a half size of 1 but
  // is 1.27 away.
  if (!p || glm::distance(p->position, point) > max_distance) return std::nullopt;
  return p->position;
}

NavPath NavMesh::calculate_path(const glm::vec3& from, const glm::vec3& to,
                                const glm::vec3& half_extents) const {
  NavPath out;
  const auto start = nearest(from, half_extents);
  const auto end = nearest(to, half_extents);
  if (!start || !end) return out;

  dtPolyRef polys[kMaxPathPolys];
  int npolys = 0;
  if (dtStatusFailed(query_->findPath(start->poly, end->poly, &start->position.x, &end->position.x,
                                      filter_.get(), polys, &npolys, kMaxPathPolys)) ||
      npolys == 0)
    return out;

  glm::vec3 goal = end->position;
  // findPath also succeeds with a route that stops short, when the end is cut off or its nodes or
  // the polygon buffer run out. The last polygon tells the two apart.
  const bool reached = polys[npolys - 1] == end->poly;
  // A short route gets a goal on its own last polygon, the point there closest to the wanted end.
  if (!reached && dtStatusFailed(query_->closestPointOnPoly(polys[npolys - 1], &end->position.x,
                                                            &goal.x, nullptr)))
    return out;

  std::vector<glm::vec3> corners(kMaxCorners);
  int ncorners = 0;
  if (dtStatusFailed(query_->findStraightPath(&start->position.x, &goal.x, polys, npolys,
                                              &corners[0].x, nullptr, nullptr, &ncorners,
                                              kMaxCorners)))
    return out;
  corners.resize(ncorners);
  out.corners = std::move(corners);
  out.status = reached ? NavPathStatus::Complete : NavPathStatus::Partial;
  return out;
}

std::optional<NavHit> NavMesh::raycast(const glm::vec3& from, const glm::vec3& to,
                                       const glm::vec3& half_extents) const {
  const auto start = nearest(from, half_extents);
  if (!start) return std::nullopt;
  float t = FLT_MAX;
  glm::vec3 normal(0.f);
  dtPolyRef visited[kMaxPathPolys];
  int nvisited = 0;
  if (dtStatusFailed(query_->raycast(start->poly, &start->position.x, &to.x, filter_.get(), &t,
                                     &normal.x, visited, &nvisited, kMaxPathPolys)))
    return std::nullopt;
  // Detour sets t to FLT_MAX when no wall was hit; otherwise it is the fraction of the way, so
  // 0.25 on an 8 unit ray is a hit after 2.
  if (t > 1.f) return std::nullopt;
  NavHit hit;
  hit.position = start->position + (to - start->position) * t;
  // The ray runs in the ground plane; the hit sits on the last polygon it crossed.
  if (nvisited > 0) query_->getPolyHeight(visited[nvisited - 1], &hit.position.x, &hit.position.y);
  hit.normal = normal;
  hit.distance = glm::distance(start->position, hit.position);
  return hit;
}

int NavMesh::polygon_count() const {
  const dtNavMesh& m = *mesh_;
  int total = 0;
  // getMaxTiles counts slots, and an empty one has no header.
  for (int i = 0; i < m.getMaxTiles(); ++i)
    if (const dtMeshTile* tile = m.getTile(i); tile && tile->header)
      total += tile->header->polyCount;
  return total;
}

}  // namespace zx
