/*
 * Owns the navigation mesh and the Detour crowd that walks on it. Loading a scene collects its
 * static geometry and passes it to build, which loads a cached mesh or cuts a new one, then makes
 * a crowd that the registered agents join. Each update runs one crowd step between two passes over
 * those agents. The crowd keeps a pointer into the mesh, so it is always freed before the mesh
 * goes.
 */
#include "platform/nav/nav_service.h"

#include <algorithm>

#include <recastnavigation/DetourCrowd.h>

#include "platform/nav/nav_mesh_agent.h"
#include "platform/nav/nav_mesh_builder.h"
#include "platform/physics/geometry.h"
#include "platform/scene/scene_manager.h"

namespace zx {

namespace {

// Obstacle avoidance from coarse to fine; an agent's avoidance_quality picks one.
void set_avoidance_levels(dtCrowd& crowd) {
  struct Level {
    unsigned char divs, rings, depth;
  };
  constexpr Level kLevels[] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
  // Each slot starts from its present values, so the fields not set here keep what the crowd gave
  // them.
  for (int i = 0; i < 4; ++i) {
    dtObstacleAvoidanceParams p = *crowd.getObstacleAvoidanceParams(i);
    p.velBias = 0.5f;
    p.adaptiveDivs = kLevels[i].divs;
    p.adaptiveRings = kLevels[i].rings;
    p.adaptiveDepth = kLevels[i].depth;
    crowd.setObstacleAvoidanceParams(i, &p);
  }
}

}  // namespace

NavService::NavService(World& world) : world_(world) {}

// The body runs before the members are destroyed, so the crowd goes while the mesh still exists.
NavService::~NavService() {
  free_crowd();
}

bool NavService::build(std::string_view scene, std::span<const glm::vec3> vertices,
                       std::span<const int> indices) {
  // Agents must let go of their places in the old crowd before a new one hands out others.
  clear();
  const NavMeshCache::Key key = NavMeshCache::key(scene, vertices, indices, settings_);
  if (std::shared_ptr<const NavMeshData> cached = cache_.find(key)) {
    mesh_ = NavMesh::load(*cached);
    if (mesh_) {
      ++cache_hits_;
      make_crowd();
      return crowd_ != nullptr;
    }
    // Our checks passed but Detour refused it: build again and write over it.
    cache_.forget(key);
    world_.log().warning("navigation: scene '" + std::string(scene) +
                         "': the cached mesh was refused; building it again");
  }
  // Counts attempts, even failed ones, whereas cache_hits_ rises only once a cached mesh has
  // loaded.
  ++builds_;
  NavBuildResult built = build_nav_mesh(vertices, indices, settings_);
  if (!built.ok()) {
    world_.log().error("navigation: scene '" + std::string(scene) + "': " + built.error);
    return false;
  }
  std::string write_error;
  // The returned data is used even when writing to disk failed; that costs a warning, not the
  // mesh.
  const auto data = cache_.store(key, std::move(built.data), &write_error);
  // Said once: a folder that cannot be written stays so for the rest of the run.
  if (!write_error.empty() && !cache_write_warned_) {
    cache_write_warned_ = true;
    world_.log().warning("navigation: meshes are not kept on disk: " + write_error);
  }
  mesh_ = NavMesh::load(*data);
  if (!mesh_) {
    world_.log().error("navigation: the mesh data was refused");
    return false;
  }
  make_crowd();
  return crowd_ != nullptr;
}

void NavService::make_crowd() {
  crowd_ = dtAllocCrowd();
  // Placement and neighbour searches scale with this radius; twice the mesh's own leaves
  // room for bigger walkers.
  if (!crowd_ || !crowd_->init(std::max(1, settings_.max_agents), settings_.agent_radius * 2.f,
                               &mesh_->detour())) {
    world_.log().error("navigation: the crowd could not be made");
    free_crowd();
    return;
  }
  // Has to follow init, which fills the avoidance slots with defaults.
  set_avoidance_levels(*crowd_);
  compact_agents();
  for (auto& r : agents_)
    if (NavMeshAgent* a = r.get()) a->join_crowd(*this);
}

// Nulling the pointer makes a second call do nothing and lets update see that there is no crowd.
void NavService::free_crowd() {
  if (crowd_) dtFreeCrowd(crowd_);
  crowd_ = nullptr;
}

// The agents go first, as their indices mean nothing once the crowd is freed. They stay in
// agents_, so the next make_crowd takes them in again.
void NavService::clear() {
  for (auto& r : agents_)
    if (NavMeshAgent* a = r.get()) a->forget_crowd();
  free_crowd();
  mesh_.reset();
}

void NavService::compact_agents() {
  std::erase_if(agents_, [](const Ref<NavMeshAgent>& r) { return !r; });
}

// Attaching twice keeps one entry. With no crowd yet, the agent waits in the list until make_crowd
// joins it.
void NavService::attach(NavMeshAgent& agent) {
  const auto found = std::find_if(agents_.begin(), agents_.end(),
                                  [&](const Ref<NavMeshAgent>& r) { return r.get() == &agent; });
  if (found == agents_.end()) agents_.push_back(ref_to(agent));
  if (crowd_) agent.join_crowd(*this);
}

// Leaving needs a live crowd, but the agent's own crowd state is reset either way. Dead references
// are swept out in the same pass.
void NavService::detach(NavMeshAgent& agent) {
  if (crowd_) agent.leave_crowd(*this);
  agent.forget_crowd();
  std::erase_if(agents_, [&](const Ref<NavMeshAgent>& r) { return !r || r.get() == &agent; });
}

void NavService::update(float dt) {
  if (!crowd_ || dt <= 0.f) return;
  // Done ahead of the loops, since erasing inside them would invalidate their iterators.
  compact_agents();
  for (auto& r : agents_)
    if (NavMeshAgent* a = r.get(); a && a->in_crowd()) a->before_crowd_step(*this, dt);
  // Advances the whole crowd at once, so every agent in it must have finished its first half
  // before this and may read results only after.
  crowd_->update(dt, nullptr);
  for (auto& r : agents_)
    if (NavMeshAgent* a = r.get(); a && a->in_crowd()) a->after_crowd_step(*this, dt);
}

void NavService::scene_loaded() {
  if (!world_.has_scenes()) return;
  const TriangleSoup soup = collect_static_geometry(world_, settings_.walkable_layers);
  // A scene without walkable geometry (a menu) simply has no mesh.
  if (soup.indices.empty()) {
    // Keeps a mesh from an earlier scene from lingering in one that has none.
    clear();
    return;
  }
  // The result can be dropped because build logs its own failures.
  build(world_.scenes().active_scene(), soup.vertices, soup.indices);
}

void NavService::scene_unloading() {
  clear();
}

std::optional<glm::vec3> NavService::sample_position(const glm::vec3& point,
                                                     float max_distance) const {
  if (!mesh_) return std::nullopt;
  return mesh_->sample_position(point, max_distance);
}

// Without a mesh the caller gets a default-constructed path, not an error.
NavPath NavService::calculate_path(const glm::vec3& from, const glm::vec3& to) const {
  if (!mesh_) return {};
  return mesh_->calculate_path(from, to, settings_.search_extents);
}

std::optional<NavHit> NavService::raycast(const glm::vec3& from, const glm::vec3& to) const {
  if (!mesh_) return std::nullopt;
  return mesh_->raycast(from, to, settings_.search_extents);
}

}  // namespace zx
