// libFuzzer target: mesh files (content/meshes/*.obj) are read by load_obj; no file may crash
// it, and a mesh it accepts is whole triangles of finite vertices that its indices name.

#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/render/desktop/mesh_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::filesystem::path file = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "zx-fuzz-obj-XXXXXX").string();
    return std::filesystem::path(mkdtemp(pattern.data())) / "mesh.obj";
  }();
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  zx::MeshData mesh;
  std::string error;
  if (!zx::load_obj(file, mesh, error)) {
    if (error.empty() || !mesh.indices.empty()) std::abort();
    return 0;
  }
  if (mesh.indices.empty() || mesh.indices.size() % 3 != 0) std::abort();
  for (const uint32_t i : mesh.indices)
    if (i >= mesh.vertices.size()) std::abort();
  for (const auto& v : mesh.vertices)
    for (int k = 0; k < 3; ++k)
      if (!std::isfinite(v.position[k]) || !std::isfinite(v.normal[k])) std::abort();
  return 0;
}
