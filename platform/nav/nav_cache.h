#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "platform/nav/nav_types.h"

namespace zx {

using NavMeshData = std::vector<std::uint8_t>;

// Built meshes by scene and input, so a scene loaded again skips the build. Kept in memory
// and, when given a folder, on disk across runs.
class NavMeshCache {
 public:
  // Identifies one build: the same scene, triangles and settings give the same key.
  struct Key {
    std::string scene;
    std::uint64_t hash = 0;
    bool operator<(const Key& o) const {
      return scene != o.scene ? scene < o.scene : hash < o.hash;
    }
  };
  static Key key(std::string_view scene, std::span<const glm::vec3> vertices,
                 std::span<const int> indices, const NavSettings& settings);

  void set_dir(std::filesystem::path dir) { dir_ = std::move(dir); }
  const std::filesystem::path& dir() const { return dir_; }

  // Memory first, then the folder. A damaged or foreign file is ignored.
  std::shared_ptr<const NavMeshData> find(const Key& key);
  // Keeps the data; writes it to the folder too when there is one (a failed write only
  // costs the next run a build).
  std::shared_ptr<const NavMeshData> store(const Key& key, NavMeshData data);
  void clear_memory() { memory_.clear(); }
  size_t size() const { return memory_.size(); }

  std::filesystem::path file_for(const Key& key) const;

 private:
  std::shared_ptr<const NavMeshData> read_file(const Key& key) const;
  void write_file(const Key& key, const NavMeshData& data) const;

  std::filesystem::path dir_;
  std::map<Key, std::shared_ptr<const NavMeshData>> memory_;
};

}  // namespace zx
