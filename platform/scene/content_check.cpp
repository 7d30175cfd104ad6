#include "platform/scene/content_check.h"

#include <algorithm>
#include <map>

#include "platform/core/world.h"
#include "platform/ui/font_atlas.h"

namespace zx {

namespace {

std::string relative_label(const std::filesystem::path& file, const std::filesystem::path& root) {
  // Lexically: a symbolic link is named where it is, not where it leads.
  return file.lexically_relative(root).generic_string();
}

std::map<std::string, ContentChecker>& checkers() {
  static std::map<std::string, ContentChecker> c;
  return c;
}

std::map<std::string, BuiltChecker>& built_checkers() {
  static std::map<std::string, BuiltChecker> c;
  return c;
}

// Builds in a throwaway world: loading objects never run their hooks.
template <class Build>
void check_build(const std::filesystem::path& content_dir, const std::string& label,
                 const Json* templates, std::vector<ContentProblem>& out, Build&& build) {
  World scratch;
  TemplateSource source(content_dir, templates, label);
  SceneBuilder builder(scratch, source, label);
  builder.set_check_assets(true);
  build(builder);
  builder.finish();
  out.insert(out.end(), builder.problems().begin(), builder.problems().end());
  for (const auto& [name, check] : built_checkers())
    check(content_dir, label, builder.built(), out);
}

void check_scene(const std::filesystem::path& content_dir, const std::string& label,
                 const Json& scene, std::vector<ContentProblem>& out) {
  if (!scene.is_object() || !scene.contains("objects")) {
    out.push_back({label, "", "a scene needs \"objects\""});
    return;
  }
  for (auto it = scene.begin(); it != scene.end(); ++it)
    if (it.key() != "objects" && it.key() != "templates")
      out.push_back({label, it.key(), "unknown key"});
  const Json* templates = scene.contains("templates") ? &scene["templates"] : nullptr;
  if (templates && !templates->is_object()) {
    out.push_back({label, "templates", "expected an object of named templates"});
    templates = nullptr;
  }
  check_build(content_dir, label, templates, out, [&](SceneBuilder& b) {
    b.push("objects");
    b.build_all(scene["objects"], nullptr);
    b.pop();
  });
  // Templates of the scene are checked on their own too, even when no object uses them.
  if (templates)
    for (auto it = templates->begin(); it != templates->end(); ++it)
      check_build(content_dir, label, templates, out,
                  [&](SceneBuilder& b) { b.build_template(it.key(), nullptr); });
}

// Every .json file below `folder`. A symbolic link could lead the loaders out of the content
// folder and a folder that cannot be listed hides its files: both are problems to report,
// and the walk goes on with the rest.
void collect_json_files(const std::filesystem::path& folder, const std::filesystem::path& root,
                        std::vector<std::filesystem::path>& files,
                        std::vector<ContentProblem>& out) {
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec), end;
  if (ec) {
    out.push_back({relative_label(folder, root) + "/", "", "cannot be read"});
    return;
  }
  std::vector<std::filesystem::path> folders;
  for (; it != end; it.increment(ec)) {
    if (ec) break;
    const auto& e = *it;
    std::error_code type_ec;
    if (e.is_symlink(type_ec)) {
      out.push_back({relative_label(e.path(), root), "", "a symbolic link"});
    } else if (e.is_directory(type_ec)) {
      folders.push_back(e.path());
    } else if (e.is_regular_file(type_ec) && e.path().extension() == ".json") {
      files.push_back(e.path());
    }
  }
  if (ec) out.push_back({relative_label(folder, root) + "/", "", "cannot be read"});
  std::sort(folders.begin(), folders.end());
  for (const auto& f : folders) collect_json_files(f, root, files, out);
}

// Every font in fonts/ is loaded as the window loads it, so a damaged one is found here.
void check_fonts(const std::filesystem::path& content_dir, std::vector<ContentProblem>& out) {
  const std::filesystem::path folder = content_dir / "fonts";
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) return;
  std::vector<std::filesystem::path> fonts;
  std::filesystem::directory_iterator it(folder, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    const auto ext = it->path().extension();
    std::error_code type_ec;
    if ((ext == ".ttf" || ext == ".otf") && !it->is_symlink(type_ec) &&
        it->is_regular_file(type_ec))
      fonts.push_back(it->path());
  }
  std::sort(fonts.begin(), fonts.end());
  for (const auto& file : fonts) {
    std::string bytes, error;
    if (!read_font_file(file, bytes, error) || !FontAtlas::decode(bytes, error))
      out.push_back({relative_label(file, content_dir), "", error});
  }
}

}  // namespace

void add_content_checker(const std::string& folder, ContentChecker checker) {
  checkers()[folder] = std::move(checker);
}

void add_built_checker(const std::string& name, BuiltChecker checker) {
  built_checkers()[name] = std::move(checker);
}

std::vector<ContentProblem> check_content(const std::filesystem::path& content_dir) {
  std::vector<ContentProblem> out;
  if (!std::filesystem::is_directory(content_dir)) {
    out.push_back({content_dir.string(), "", "not a folder"});
    return out;
  }
  std::vector<std::filesystem::path> files;
  collect_json_files(content_dir, content_dir, files, out);
  std::sort(files.begin(), files.end());

  for (const auto& file : files) {
    const std::string label = relative_label(file, content_dir);
    ContentProblem problem;
    auto json = read_json_file(file, label, &problem);
    if (!json) {
      out.push_back(problem);
      continue;
    }
    const std::string folder = relative_label(file.parent_path(), content_dir);
    const std::string top = folder.substr(0, folder.find('/'));
    if (folder == "scenes") {
      check_scene(content_dir, label, *json, out);
    } else if (top == "templates") {
      // Templates may sit in sub-folders: their name is the path below templates/.
      const std::string name = label.substr(10, label.size() - 10 - 5);
      check_build(content_dir, label, nullptr, out,
                  [&](SceneBuilder& b) { b.build_template(name, nullptr); });
    } else if (auto it = checkers().find(top); it != checkers().end()) {
      it->second(content_dir, label, *json, out);
    }
  }
  check_fonts(content_dir, out);
  return out;
}

}  // namespace zx
