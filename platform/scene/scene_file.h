#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/scene/content_json.h"
#include "platform/scene/describe.h"

namespace zx {

class World;

// Template files parsed so far, by name; null for one that is missing or does not parse.
using TemplateFiles = std::map<std::string, std::unique_ptr<Json>, std::less<>>;

// Where templates come from while building: the scene's own, then content/templates/. Each
// file is read and parsed once, into `files` when given (kept for the whole run, so that
// instances of a template never read its file again), else into a set of its own.
class TemplateSource {
 public:
  TemplateSource(std::filesystem::path content_dir, const Json* scene_templates = nullptr,
                 std::string scene_label = {}, TemplateFiles* files = nullptr)
      : content_dir_(std::move(content_dir)),
        scene_templates_(scene_templates),
        scene_label_(std::move(scene_label)),
        files_(files ? files : &own_files_) {}
  TemplateSource(const TemplateSource&) = delete;
  TemplateSource& operator=(const TemplateSource&) = delete;
  // The template's object description, or nullptr when there is none of that name.
  // `nested` tells whether it is one of the scene's own.
  const Json* find(const std::string& name, std::string* file_label, bool* nested = nullptr) const;
  const std::filesystem::path& content_dir() const { return content_dir_; }

 private:
  std::filesystem::path content_dir_;
  const Json* scene_templates_;
  std::string scene_label_;
  mutable TemplateFiles own_files_;
  TemplateFiles* files_;
};

// Builds objects from their JSON descriptions, as loading objects of a world. Object
// references are resolved once everything of the build exists: paths inside a template are
// relative to the template's root, paths in a scene start at a root object.
//
// An object:    {"name", "tag", "layer", "active", "position", "rotation", "scale",
//                "components": [{"type": "Name", "enabled": true, <fields>}],
//                "children": [<objects>]}
//               A root object of a scene may be "persistent": true: it survives scene
//               changes, and while it lives, loading its scene again does not build it a
//               second time (the scene's paths to it find the living one).
// An instance:  {"template": "name", <any of name, tag, layer, active, position, rotation,
//                scale>, "children": [<extra objects>],
//                "set": {"child/path" or ".": {"Component": {<fields>}}}}
//               "set" changes fields of the template's components; its references are
//               paths of the placing file, so they may point outside the template.
class SceneBuilder : public FieldReader {
 public:
  // What one build may make: the largest scene builds under a thousand objects.
  static constexpr size_t kMaxBuiltObjects = 200000;
  static constexpr int kMaxBuildDepth = 256;

  SceneBuilder(World& world, const TemplateSource& templates, std::string file_label);

  // When set, asset references are checked against the content folder.
  void set_check_assets(bool check) { check_assets_ = check; }

  // Builds each object of `objects` (an array) under `parent`; returns the roots built.
  std::vector<Object*> build_all(const Json& objects, Transform* parent);
  // Builds one template instance.
  Object* build_template(const std::string& name, Transform* parent);
  // Resolves the references collected so far. Call once, after building.
  void finish();

  // Every object built, in file order (parents before children).
  const std::vector<Object*>& built() const { return built_; }
  const std::vector<ContentProblem>& problems() const { return problems_; }

  // FieldReader
  void error(std::string_view what) override;
  void push(std::string_view segment) override { path_.emplace_back(segment); }
  void pop() override { path_.pop_back(); }
  void resolve(const std::string& path, std::function<std::string(Object&)> assign) override;
  void asset(std::string_view kind, std::string_view folder, std::string_view extension,
             const std::string& name) override;

 private:
  struct Pending {
    std::string path;
    Ref<Object> scope;  // empty: a scene path
    std::function<std::string(Object&)> assign;
    std::string file;
    std::string where;
  };
  bool surviving(const Json& j) const;
  Object* build_object(const Json& j, Transform* parent);
  Object* build_instance(const Json& j, Transform* parent);
  void apply_common(const Json& j, Object& o);
  void build_components(const Json& list, Object& o);
  void read_fields(Component& comp, const Json& entry);
  void apply_overrides(const Json& set, Object& root);
  Object* lookup(const Pending& p) const;
  std::string where() const;

  World& world_;
  const TemplateSource& templates_;
  std::string file_;
  std::vector<std::string> path_;
  std::vector<Object*> scopes_;  // template roots being built
  std::vector<std::string> template_stack_;
  std::vector<Object*> roots_;
  std::vector<Object*> built_;
  std::vector<Pending> pending_;
  std::vector<ContentProblem> problems_;
  bool check_assets_ = false;
  bool over_limit_ = false;
  int depth_ = 0;  // objects being built, one inside the other
};

// A content name (template, clip, sprite) is a relative path without "..": it can never
// point outside the content folder.
bool is_safe_content_name(std::string_view name);

// The file of a content name: `folder`/`name``extension` under the content folder, once the
// name passes is_safe_content_name and the path, symbolic links resolved, stays inside the
// content folder. Else nullopt, and `error` says which ("bad name" or "outside the content
// folder"). The file need not exist.
std::optional<std::filesystem::path> resolve_content_file(const std::filesystem::path& content_dir,
                                                          std::string_view folder,
                                                          std::string_view name,
                                                          std::string_view extension,
                                                          std::string* error = nullptr);

// Reads and parses a JSON file; on failure fills `problem` and returns nullopt.
std::optional<Json> read_json_file(const std::filesystem::path& file, const std::string& label,
                                   ContentProblem* problem);

}  // namespace zx
