// libFuzzer target: every scene, template and table is parsed by parse_content_json, so no
// file may crash it, nest past its limit, or get a problem without a file and a reason.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/scene/content_json.h"

namespace {

size_t depth_of(const nlohmann::json& j) {
  size_t deepest = 0;
  if (j.is_structured())
    for (const auto& child : j) deepest = std::max(deepest, depth_of(child));
  return j.is_structured() ? deepest + 1 : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  zx::ContentProblem problem;
  if (const auto json = zx::parse_content_json(text, "scenes/fuzz.json", &problem)) {
    if (depth_of(*json) > zx::kMaxContentDepth) std::abort();
    (void)json->dump();  // what parsed is valid UTF-8 and dumps without throwing
  } else if (problem.file != "scenes/fuzz.json" || problem.what.empty()) {
    std::abort();
  }
  return 0;
}
