#include "platform/nav/nav_cache.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <utility>

namespace zx {

namespace {

constexpr char kMagic[8] = {'Z', 'X', 'N', 'A', 'V', 'M', 'S', 'H'};
// A single-tile mesh of any arena we ship is far below this; anything larger is not ours.
constexpr std::uint64_t kMaxFileData = 256ull << 20;

// FNV-1a: stable across runs and platforms, unlike std::hash.
struct Fnv {
  std::uint64_t h = 1469598103934665603ull;
  void bytes(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
  template <class T>
  void value(const T& v) {
    bytes(&v, sizeof v);
  }
};

std::uint64_t checksum(const NavMeshData& data) {
  Fnv f;
  f.bytes(data.data(), data.size());
  return f.h;
}

struct FileHeader {
  char magic[8];
  std::uint32_t version;
  std::uint32_t header_size;  // guards against a layout that changed without a version bump
  std::uint64_t hash;
  std::uint64_t size;
  std::uint64_t checksum;
};

}  // namespace

NavMeshCache::Key NavMeshCache::key(std::string_view scene, std::span<const glm::vec3> vertices,
                                    std::span<const int> indices, const NavSettings& s) {
  Fnv f;
  f.value(kFormatVersion);
  // The scene goes in too: two scenes whose names map to the same file name then only
  // rebuild each other's meshes instead of sharing one.
  f.value(scene.size());
  f.bytes(scene.data(), scene.size());
  f.value(vertices.size());
  f.bytes(vertices.data(), vertices.size_bytes());
  f.value(indices.size());
  f.bytes(indices.data(), indices.size_bytes());
  // Field by field: padding bytes would make equal settings hash apart.
  for (float v :
       {s.agent_radius, s.agent_height, s.max_climb, s.max_slope, s.cell_size, s.cell_height})
    f.value(v);
  f.value(s.walkable_layers.bits);
  return Key{std::string(scene), f.h};
}

std::filesystem::path NavMeshCache::file_for(const Key& key) const {
  std::string name;
  for (char c : key.scene)
    name += (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') ? c : '_';
  if (name.empty()) name = "_";
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(key.hash));
  return dir_ / (name + "-" + hash + ".navmesh");
}

// A scene whose walkable geometry depends on the run (a level's random layout) has a mesh for
// each layout; the oldest beyond the newest few are dropped.
void NavMeshCache::prune(const Key& key) const {
  const std::string file = file_for(key).filename().string();
  const std::string prefix = file.substr(0, file.size() - std::strlen("0123456789abcdef.navmesh"));
  std::vector<std::pair<std::filesystem::file_time_type, std::filesystem::path>> layouts;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir_, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() != file.size() || !name.starts_with(prefix) || !name.ends_with(".navmesh"))
      continue;
    std::error_code time_ec;
    const auto written = it->last_write_time(time_ec);
    if (!time_ec) layouts.emplace_back(written, it->path());
  }
  if (layouts.size() <= kLayoutsPerScene) return;
  std::sort(layouts.begin(), layouts.end(), [](const auto& a, const auto& b) { return a > b; });
  for (size_t i = kLayoutsPerScene; i < layouts.size(); ++i)
    std::filesystem::remove(layouts[i].second, ec);
}

std::shared_ptr<const NavMeshData> NavMeshCache::find(const Key& key) {
  if (auto it = memory_.find(key); it != memory_.end()) return it->second;
  if (dir_.empty()) return nullptr;
  auto data = read_file(key);
  if (data) memory_[key] = data;
  return data;
}

std::shared_ptr<const NavMeshData> NavMeshCache::store(const Key& key, NavMeshData data,
                                                       std::string* write_error) {
  auto shared = std::make_shared<const NavMeshData>(std::move(data));
  memory_[key] = shared;
  if (!dir_.empty()) {
    std::string error = write_file(key, *shared);
    if (write_error) *write_error = std::move(error);
  }
  return shared;
}

std::shared_ptr<const NavMeshData> NavMeshCache::read_file(const Key& key) const {
  std::ifstream in(file_for(key), std::ios::binary);
  if (!in) return nullptr;
  FileHeader h{};
  if (!in.read(reinterpret_cast<char*>(&h), sizeof h)) return nullptr;
  if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 || h.version != kFormatVersion ||
      h.header_size != sizeof h || h.hash != key.hash || h.size == 0 || h.size > kMaxFileData)
    return nullptr;
  NavMeshData data(h.size);
  if (!in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(h.size)))
    return nullptr;
  if (in.peek() != std::char_traits<char>::eof() || checksum(data) != h.checksum) return nullptr;
  return std::make_shared<const NavMeshData>(std::move(data));
}

std::string NavMeshCache::write_file(const Key& key, const NavMeshData& data) const {
  std::error_code ec;
  std::filesystem::create_directories(dir_, ec);
  if (ec) return "cannot create " + dir_.string() + ": " + ec.message();
  const auto file = file_for(key);
  // Written aside and renamed, so a run killed mid-write never leaves half a mesh behind; the
  // process id keeps two runs sharing the folder off each other's temporary file.
  auto tmp = file;
  tmp += "." + std::to_string(::getpid()) + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return "cannot write " + tmp.string();
    FileHeader h{};
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    h.version = kFormatVersion;
    h.header_size = sizeof h;
    h.hash = key.hash;
    h.size = data.size();
    h.checksum = checksum(data);
    out.write(reinterpret_cast<const char*>(&h), sizeof h);
    out.write(reinterpret_cast<const char*>(data.data()),
              static_cast<std::streamsize>(data.size()));
    out.close();
    if (!out) {
      std::filesystem::remove(tmp, ec);
      return "cannot write " + tmp.string();
    }
  }
  std::filesystem::rename(tmp, file, ec);
  if (ec) {
    const std::string error = "cannot replace " + file.string() + ": " + ec.message();
    std::filesystem::remove(tmp, ec);
    return error;
  }
  prune(key);
  return {};
}

}  // namespace zx
