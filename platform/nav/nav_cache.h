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
// and, when given a folder, on disk across runs: one file per scene and input (its key's hash
// in the name), the newest kLayoutsPerScene of a scene kept.
class NavMeshCache {
 public:
  // Bumped whenever the file layout or the way meshes are built changes, so files written
  // by an older build are rebuilt rather than trusted.
  static constexpr std::uint32_t kFormatVersion = 2;
  // Layouts of one scene's walkable geometry kept on disk.
  static constexpr size_t kLayoutsPerScene = 8;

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

  // Memory first, then the folder. A file that is truncated, damaged, of another version or
  // of other input is ignored (the caller builds and stores over it).
  std::shared_ptr<const NavMeshData> find(const Key& key);
  // Keeps the data; writes it to the folder too when there is one. A failed write only costs
  // the next run a build; why it failed goes to `write_error` when given.
  std::shared_ptr<const NavMeshData> store(const Key& key, NavMeshData data,
                                           std::string* write_error = nullptr);
  // Drops a mesh that turned out unusable, so the next find() does not return it again.
  void forget(const Key& key) { memory_.erase(key); }
  void clear_memory() { memory_.clear(); }
  size_t size() const { return memory_.size(); }

  std::filesystem::path file_for(const Key& key) const;

 private:
  std::shared_ptr<const NavMeshData> read_file(const Key& key) const;
  std::string write_file(const Key& key, const NavMeshData& data) const;
  void prune(const Key& key) const;

  std::filesystem::path dir_;
  std::map<Key, std::shared_ptr<const NavMeshData>> memory_;
};

}  // namespace zx
