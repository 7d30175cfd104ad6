#include "platform/nav/nav_cache.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace zx {

namespace {

constexpr char kMagic[8] = {'Z', 'X', 'N', 'A', 'V', 'C', '0', '1'};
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
  std::uint64_t hash;
  std::uint64_t size;
  std::uint64_t checksum;
};

}  // namespace

NavMeshCache::Key NavMeshCache::key(std::string_view scene, std::span<const glm::vec3> vertices,
                                    std::span<const int> indices, const NavSettings& s) {
  Fnv f;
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
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(key.hash));
  return dir_ / (name + "-" + hex + ".navmesh");
}

std::shared_ptr<const NavMeshData> NavMeshCache::find(const Key& key) {
  if (auto it = memory_.find(key); it != memory_.end()) return it->second;
  if (dir_.empty()) return nullptr;
  auto data = read_file(key);
  if (data) memory_[key] = data;
  return data;
}

std::shared_ptr<const NavMeshData> NavMeshCache::store(const Key& key, NavMeshData data) {
  auto shared = std::make_shared<const NavMeshData>(std::move(data));
  memory_[key] = shared;
  if (!dir_.empty()) write_file(key, *shared);
  return shared;
}

std::shared_ptr<const NavMeshData> NavMeshCache::read_file(const Key& key) const {
  std::ifstream in(file_for(key), std::ios::binary);
  if (!in) return nullptr;
  FileHeader h{};
  if (!in.read(reinterpret_cast<char*>(&h), sizeof h)) return nullptr;
  if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 || h.hash != key.hash || h.size == 0 ||
      h.size > kMaxFileData)
    return nullptr;
  NavMeshData data(h.size);
  if (!in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(h.size)))
    return nullptr;
  if (in.peek() != std::char_traits<char>::eof() || checksum(data) != h.checksum) return nullptr;
  return std::make_shared<const NavMeshData>(std::move(data));
}

void NavMeshCache::write_file(const Key& key, const NavMeshData& data) const {
  std::error_code ec;
  std::filesystem::create_directories(dir_, ec);
  const auto file = file_for(key);
  // Written aside and renamed, so a run killed mid-write never leaves half a mesh behind.
  auto tmp = file;
  tmp += ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return;
    FileHeader h{};
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    h.hash = key.hash;
    h.size = data.size();
    h.checksum = checksum(data);
    out.write(reinterpret_cast<const char*>(&h), sizeof h);
    out.write(reinterpret_cast<const char*>(data.data()),
              static_cast<std::streamsize>(data.size()));
    if (!out) {
      out.close();
      std::filesystem::remove(tmp, ec);
      return;
    }
  }
  std::filesystem::rename(tmp, file, ec);
  if (ec) std::filesystem::remove(tmp, ec);
}

}  // namespace zx
