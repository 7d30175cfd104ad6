#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/world.h"
#include "platform/nav/nav_cache.h"
#include "platform/nav/nav_mesh.h"
#include "platform/nav/nav_types.h"

class dtCrowd;

namespace zx {

class NavMeshAgent;

// The navigation service: builds the mesh of each scene from the static geometry of the
// walkable layers when the scene loads (reusing a cached build), and steps the crowd of
// NavMeshAgents every frame with the scaled frame time, so a time scale of 0 freezes them.
class NavService : public Service {
 public:
  explicit NavService(World& world);
  ~NavService() override;
  NavService(const NavService&) = delete;
  NavService& operator=(const NavService&) = delete;

  const NavSettings& settings() const { return settings_; }
  // Used from the next build on.
  void set_settings(const NavSettings& settings) { settings_ = settings; }
  // Where built meshes are kept across runs; empty keeps them in memory only.
  void set_cache_dir(std::filesystem::path dir) { cache_.set_dir(std::move(dir)); }
  NavMeshCache& cache() { return cache_; }

  // Makes the mesh of `scene` from these triangles (the cached one when the same scene,
  // triangles and settings were built before) and puts every enabled agent on it. False,
  // logged, when no mesh could be made; the service then has none.
  bool build(std::string_view scene, std::span<const glm::vec3> vertices,
             std::span<const int> indices);
  // Drops the mesh and the crowd; agents stay registered and join the next mesh.
  void clear();

  bool has_mesh() const { return mesh_ != nullptr; }
  const NavMesh* mesh() const { return mesh_.get(); }
  int build_count() const { return builds_; }
  int cache_hits() const { return cache_hits_; }
  size_t agent_count() const { return agents_.size(); }

  std::optional<glm::vec3> sample_position(const glm::vec3& point, float max_distance) const;
  NavPath calculate_path(const glm::vec3& from, const glm::vec3& to) const;
  std::optional<NavHit> raycast(const glm::vec3& from, const glm::vec3& to) const;

  void update(float dt) override;
  void scene_loaded() override;
  void scene_unloading() override;

  // Agent side.
  void attach(NavMeshAgent& agent);
  void detach(NavMeshAgent& agent);
  dtCrowd* crowd() const { return crowd_; }
  World& world() const { return world_; }

 private:
  void make_crowd();
  void free_crowd();
  void compact_agents();

  World& world_;
  NavSettings settings_;
  NavMeshCache cache_;
  std::unique_ptr<NavMesh> mesh_;
  dtCrowd* crowd_ = nullptr;
  std::vector<Ref<NavMeshAgent>> agents_;  // in the order they were enabled
  int builds_ = 0;
  int cache_hits_ = 0;
  bool cache_write_warned_ = false;
};

}  // namespace zx
