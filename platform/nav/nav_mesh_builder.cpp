/*
 * Cuts a Detour mesh tile out of a triangle soup with Recast's voxel pipeline. Input is checked,
 * settings in world units become whole cells, and the triangles are rasterised into a heightfield,
 * filtered, shrunk by the agent radius, split into regions, traced as contours and turned into
 * polygons with height detail. Each stage reads what an earlier one left, so their order is fixed.
 * A failure at any point returns a result with an error and no data, and no state is kept between
 * calls.
 */
#include "platform/nav/nav_mesh_builder.h"

#include <cmath>
#include <memory>

#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/Recast.h>

namespace zx {

namespace {

// Larger grids would take seconds and hundreds of megabytes on a phone: a scene that big
// needs tiles, not one mesh.
constexpr long long kMaxGridCells = 4096LL * 4096LL;
// Detour refuses mesh data with more than six vertices per polygon, so this cannot be raised here
// alone.
constexpr int kMaxVertsPerPoly = 6;
constexpr unsigned short kWalkFlag = 1;

// Keeps the first error Recast reports, so a failed build says why.
class BuildContext : public rcContext {
 public:
  // The base is switched on so that doLog gets called; only the timers, which nothing here reads,
  // are turned off.
  BuildContext() : rcContext(true) { enableTimer(false); }
  std::string first_error;

 protected:
  void doLog(const rcLogCategory category, const char* msg, const int len) override {
    if (category == RC_LOG_ERROR && first_error.empty()) first_error.assign(msg, len);
  }
};

// Recast objects must go back through their own free functions, not delete; the pointer type picks
// the overload.
struct RecastFree {
  void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
  void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
  void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
  void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
  void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
template <class T>
using RcPtr = std::unique_ptr<T, RecastFree>;

std::string validate(std::span<const glm::vec3> vertices, std::span<const int> indices,
                     const NavSettings& s) {
  // Written as a negated list of what must hold, so a NaN setting, which fails every comparison,
  // is rejected too.
  if (!(s.cell_size > 0.f && s.cell_height > 0.f && s.agent_height > 0.f && s.agent_radius >= 0.f &&
        s.max_climb >= 0.f && s.max_slope >= 0.f && s.max_slope < 90.f))
    return "settings out of range";
  if (indices.empty() || indices.size() % 3 != 0) return "no triangles";
  // Also catches an empty vertex list, since no index can then be in range.
  for (int i : indices)
    if (i < 0 || static_cast<size_t>(i) >= vertices.size()) return "triangle index out of range";
  // Unused vertices count as well, because the bounds are taken over all of them.
  for (const glm::vec3& v : vertices)
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
      return "vertex is not finite";
  return {};
}

rcConfig make_config(const NavSettings& s, const float* bmin, const float* bmax) {
  rcConfig c{};
  c.cs = s.cell_size;
  c.ch = s.cell_height;
  c.walkableSlopeAngle = s.max_slope;
  // Height and radius round up and climb rounds down, so rounding never admits an agent where it
  // would not fit. With 0.2 cells, a height of 1.75 becomes 9 cells and a climb of 0.5 becomes 2;
  // a radius of 0.4 on 0.3 cells becomes 2.
  c.walkableHeight = static_cast<int>(std::ceil(s.agent_height / c.ch));
  c.walkableClimb = static_cast<int>(std::floor(s.max_climb / c.ch));
  c.walkableRadius = static_cast<int>(std::ceil(s.agent_radius / c.cs));
  c.maxEdgeLen = static_cast<int>(12.f / c.cs);
  c.maxSimplificationError = 1.3f;
  // Areas are in cells, so their world size follows the cell size: at 0.25, 64 cells cover 4
  // square units.
  c.minRegionArea = 8 * 8;
  c.mergeRegionArea = 20 * 20;
  c.maxVertsPerPoly = kMaxVertsPerPoly;
  c.detailSampleDist = 6.f * c.cs;
  c.detailSampleMaxError = c.ch;
  rcVcopy(c.bmin, bmin);
  rcVcopy(c.bmax, bmax);
  // Recast puts a surface up to one cell above the geometry. Starting the voxel column just
  // under a whole cell of world height puts floors at multiples of the cell height exactly
  // where they are, so walkers stand on them instead of hovering.
  c.bmin[1] = std::floor(bmin[1] / c.ch) * c.ch - c.ch * (1.f - 1e-3f);
  // Width and height count cells along x and z. For a lowest point of 0 and a cell height of 0.2,
  // the column starts at -0.1998, so a floor at 0 gets its surface at 0.0002.
  rcCalcGridSize(c.bmin, c.bmax, c.cs, &c.width, &c.height);
  return c;
}

}  // namespace

NavBuildResult build_nav_mesh(std::span<const glm::vec3> vertices, std::span<const int> indices,
                              const NavSettings& settings) {
  NavBuildResult out;
  out.error = validate(vertices, indices, settings);
  if (!out.error.empty()) return out;

  // Recast wants packed floats. Validation has ensured there is a first vertex to point at.
  const float* verts = &vertices[0].x;
  const int nverts = static_cast<int>(vertices.size());
  const int ntris = static_cast<int>(indices.size() / 3);

  // Every triangle faces up for Recast's slope test, whichever way the soup wound it.
  std::vector<int> tris(indices.begin(), indices.end());
  // The corners (0,0,0), (1,0,0), (0,0,1) give a normal y of -1, so the last two are swapped.
  // Vertical triangles give 0 and stay as they are.
  for (int t = 0; t < ntris; ++t) {
    const glm::vec3& a = vertices[tris[t * 3]];
    const glm::vec3 n = glm::cross(vertices[tris[t * 3 + 1]] - a, vertices[tris[t * 3 + 2]] - a);
    if (n.y < 0.f) std::swap(tris[t * 3 + 1], tris[t * 3 + 2]);
  }

  float bmin[3], bmax[3];
  rcCalcBounds(verts, nverts, bmin, bmax);
  rcConfig cfg = make_config(settings, bmin, bmax);
  // Checked before the grid is allocated, and multiplied as long long because 50000 x 50000
  // already overflows an int.
  if (cfg.width <= 0 || cfg.height <= 0 ||
      static_cast<long long>(cfg.width) * cfg.height > kMaxGridCells) {
    out.error = "the geometry spans too many cells (" + std::to_string(cfg.width) + " x " +
                std::to_string(cfg.height) + ")";
    return out;
  }

  BuildContext ctx;
  auto fail = [&](const char* step) {
    out.error = std::string(step) + " failed";
    if (!ctx.first_error.empty()) out.error += ": " + ctx.first_error;
    return out;
  };

  RcPtr<rcHeightfield> solid(rcAllocHeightfield());
  if (!solid ||
      !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
    return fail("heightfield");
  // Triangles start as unwalkable and only those within the slope limit are marked. Steep ones are
  // still rasterised, so they block the way.
  std::vector<unsigned char> areas(ntris, RC_NULL_AREA);
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts, nverts, tris.data(), ntris,
                          areas.data());
  if (!rcRasterizeTriangles(&ctx, verts, nverts, tris.data(), areas.data(), ntris, *solid,
                            cfg.walkableClimb))
    return fail("rasterising");
  // This filter can make spans walkable while the next two only take that away. Run last, it could
  // bring back spans they had removed.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

  RcPtr<rcCompactHeightfield> compact(rcAllocCompactHeightfield());
  if (!compact ||
      !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *compact))
    return fail("compacting");
  // Later stages read only the compact field, so the larger one is freed early to lower peak
  // memory.
  solid.reset();
  // Pulling the edges in by the radius lets path queries treat the agent as a point.
  if (cfg.walkableRadius > 0 && !rcErodeWalkableArea(&ctx, cfg.walkableRadius, *compact))
    return fail("eroding");
  // The region split below floods outward using these distances, so they must exist first.
  if (!rcBuildDistanceField(&ctx, *compact)) return fail("distance field");
  if (!rcBuildRegions(&ctx, *compact, 0, cfg.minRegionArea, cfg.mergeRegionArea))
    return fail("regions");

  RcPtr<rcContourSet> contours(rcAllocContourSet());
  if (!contours ||
      !rcBuildContours(&ctx, *compact, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours))
    return fail("contours");
  RcPtr<rcPolyMesh> polys(rcAllocPolyMesh());
  if (!polys || !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *polys))
    return fail("polygons");
  RcPtr<rcPolyMeshDetail> detail(rcAllocPolyMeshDetail());
  if (!detail || !rcBuildPolyMeshDetail(&ctx, *polys, *compact, cfg.detailSampleDist,
                                        cfg.detailSampleMaxError, *detail))
    return fail("detail mesh");
  // Recast does not count an empty mesh as a failure, so it is caught here.
  if (polys->npolys == 0) {
    out.error = "no walkable surface";
    return out;
  }
  // Polygons store 16-bit vertex indices, with 0xffff reserved to mean none.
  if (polys->nverts >= 0xffff) {
    out.error = "too many vertices for one mesh";
    return out;
  }

  // Detour's default filter only passes polygons with a flag set.
  for (int i = 0; i < polys->npolys; ++i) {
    // The flag must be derived before the next line overwrites the area.
    polys->flags[i] = polys->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;
    polys->areas[i] = 0;
  }

  dtNavMeshCreateParams p{};
  p.verts = polys->verts;
  p.vertCount = polys->nverts;
  p.polys = polys->polys;
  p.polyAreas = polys->areas;
  p.polyFlags = polys->flags;
  p.polyCount = polys->npolys;
  p.nvp = polys->nvp;
  p.detailMeshes = detail->meshes;
  p.detailVerts = detail->verts;
  p.detailVertsCount = detail->nverts;
  p.detailTris = detail->tris;
  p.detailTriCount = detail->ntris;
  // Detour takes these three in world units, hence the settings and not the cell counts in cfg.
  p.walkableHeight = settings.agent_height;
  p.walkableRadius = settings.agent_radius;
  p.walkableClimb = settings.max_climb;
  rcVcopy(p.bmin, polys->bmin);
  rcVcopy(p.bmax, polys->bmax);
  p.cs = cfg.cs;
  p.ch = cfg.ch;
  p.buildBvTree = true;

  unsigned char* data = nullptr;
  int size = 0;
  if (!dtCreateNavMeshData(&p, &data, &size)) {
    out.error = "mesh data failed";
    return out;
  }
  // The buffer comes from Detour's allocator, so it is copied out and returned with dtFree.
  out.data.assign(data, data + size);
  dtFree(data);
  return out;
}

}  // namespace zx
