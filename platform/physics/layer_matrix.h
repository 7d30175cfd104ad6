#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/scene/scene_file.h"

namespace zx {

class Log;

// Which pairs of layers make contacts and trigger overlaps; every pair does unless told.
// Queries ignore it. In content, physics/layers.json lists the pairs that do not:
//   {"ignore": [[2, 8], [8, 8]]}
class LayerMatrix {
 public:
  static constexpr int kLayers = 32;
  static constexpr const char* kFile = "physics/layers.json";

  LayerMatrix() { rows_.fill(0xFFFFFFFFu); }

  bool collide(int a, int b) const;
  void set_collide(int a, int b, bool collide);

  // Problems are reported against `label`; nothing is returned when there is any.
  static std::optional<LayerMatrix> parse(const Json& json, const std::string& label,
                                          std::vector<ContentProblem>& problems);
  // The content's matrix; a missing file means all collide, a bad one is logged and ignored.
  static LayerMatrix load(const std::filesystem::path& content_dir, Log& log);

 private:
  std::array<uint32_t, kLayers> rows_;
};

}  // namespace zx
