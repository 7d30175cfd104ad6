#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/scene/scene_file.h"

namespace zx {

// Validates every file under the content folder: JSON syntax everywhere; scenes and
// templates are built (without running any component) so that unknown components or
// fields, wrong types, dangling references and missing templates, clips and sprites are
// found. Problems come in file order.
std::vector<ContentProblem> check_content(const std::filesystem::path& content_dir);

// A service's own check of the JSON files in one content folder (e.g. "animators"),
// added once at start-up next to the component registration.
using ContentChecker = std::function<void(const std::filesystem::path& content_dir,
                                          const std::string& label, const Json& file,
                                          std::vector<ContentProblem>& out)>;
void add_content_checker(const std::string& folder, ContentChecker checker);

}  // namespace zx
