#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/scene/scene_file.h"

namespace zx {

class Object;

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

// A service's own check of the objects a scene or template built (their hooks never ran),
// for assets its components name in plain fields, such as model files.
using BuiltChecker = std::function<void(const std::filesystem::path& content_dir,
                                        const std::string& label,
                                        const std::vector<Object*>& built,
                                        std::vector<ContentProblem>& out)>;
void add_built_checker(const std::string& name, BuiltChecker checker);

}  // namespace zx
