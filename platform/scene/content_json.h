#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace zx {

// One thing wrong with a content file: which file, where inside it, and what.
struct ContentProblem {
  std::string file;
  std::string path;
  std::string what;
  std::string text() const;
};

// Content files are small and shallow; past these limits a file is refused as damaged or
// hostile before anything walks it.
inline constexpr size_t kMaxContentFileBytes = 16u << 20;
inline constexpr size_t kMaxContentDepth = 200;

// Parses one content file's text; on failure fills `problem` (the file's label, the path
// inside it, what is wrong, never the text itself) and returns nullopt.
std::optional<nlohmann::json> parse_content_json(std::string_view text, const std::string& label,
                                                 ContentProblem* problem);

}  // namespace zx
