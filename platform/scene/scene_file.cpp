/*
 * Builds live objects from scene and template JSON and collects what is wrong with it as problems
 * with a file and a path, instead of stopping at the first. The walk starts in build_all or
 * build_template and creates objects as it goes; file_, path_, scopes_ and template_stack_ track
 * where in the content it stands, so every push needs its pop on each way out. References are only
 * queued during the walk, and finish() must run after it to connect them. Template files and
 * assets are located through resolve_content_file, which refuses names that lead out of the
 * content folder.
 */
#include "platform/scene/scene_file.h"

#include <fstream>
#include <sstream>

#include "platform/core/world.h"

namespace zx {

// Accepts 1 to 200 characters from the list below. Backslash, colon and non-ASCII bytes are
// refused, so a name cannot carry a drive letter. Subfolders are allowed: "ui/button" passes,
// "/ui" does not.
bool is_safe_content_name(std::string_view name) {
  if (name.empty() || name.size() > 200 || name.front() == '/') return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '-' || c == ' ' || c == '.' || c == '/';
    if (!ok) return false;
  }
  // Two dots in a row are refused anywhere, so "a..b" fails as well as "../a", while "a.b" passes.
  return name.find("..") == std::string_view::npos;
}

// Returns the joined path only if it lies below content_dir; the file need not exist. Only name
// goes through the character check, folder and extension are covered by the containment check
// alone.
std::optional<std::filesystem::path> resolve_content_file(const std::filesystem::path& content_dir,
                                                          std::string_view folder,
                                                          std::string_view name,
                                                          std::string_view extension,
                                                          std::string* error) {
  if (!is_safe_content_name(name)) {
    if (error) *error = "bad name";
    return std::nullopt;
  }
  std::filesystem::path file = content_dir;
  if (!folder.empty()) file /= folder;
  file /= std::string(name) + std::string(extension);
  std::error_code ec;
  // Both paths are resolved the same way, so symbolic links count by where they lead.
  // weakly_canonical accepts a path whose last parts do not exist. A failure of either call leaves
  // ec set, and the file is refused.
  const auto root = std::filesystem::weakly_canonical(content_dir, ec);
  const auto real = ec ? std::filesystem::path() : std::filesystem::weakly_canonical(file, ec);
  bool inside = !ec;
  if (inside) {
    auto r = root.begin(), f = real.begin();
    for (; r != root.end() && f != real.end(); ++r, ++f)
      if (*r != *f) break;
    // A trailing separator of the root shows as one empty last part.
    inside = (r == root.end() || (std::next(r) == root.end() && r->empty())) && f != real.end();
  }
  if (!inside) {
    if (error) *error = "outside the content folder";
    return std::nullopt;
  }
  return file;
}

std::optional<Json> read_json_file(const std::filesystem::path& file, const std::string& label,
                                   ContentProblem* problem) {
  std::error_code ec;
  const auto bytes = std::filesystem::file_size(file, ec);
  std::ifstream in(file, std::ios::binary);
  if (ec || !in) {
    if (problem) *problem = {label, "", "cannot be read"};
    return std::nullopt;
  }
  // Checked before reading, so that an oversized file is not loaded into memory. A file of exactly
  // the limit passes; the shift by 20 turns bytes into MiB.
  if (bytes > kMaxContentFileBytes) {
    if (problem)
      *problem = {label, "", "larger than " + std::to_string(kMaxContentFileBytes >> 20) + " MiB"};
    return std::nullopt;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  return parse_content_json(ss.str(), label, problem);
}

// Templates defined in the scene win over files of the same name. nested tells the caller which of
// the two it got, because problem paths inside the scene file need the "templates" prefix.
const Json* TemplateSource::find(const std::string& name, std::string* file_label,
                                 bool* nested) const {
  if (nested) *nested = false;
  if (scene_templates_ && scene_templates_->is_object()) {
    auto it = scene_templates_->find(name);
    if (it != scene_templates_->end()) {
      if (file_label) *file_label = scene_label_;
      if (nested) *nested = true;
      return &*it;
    }
  }
  if (!is_safe_content_name(name)) return nullptr;
  const std::string label = "templates/" + name + ".json";
  if (file_label) *file_label = label;
  // A file that cannot be read or parsed is stored as null, so later finds return null without
  // trying the disk again. The Json sits behind a pointer, so its address holds while other
  // entries are added.
  auto it = files_->find(name);
  if (it == files_->end()) {
    const auto file = resolve_content_file(content_dir_, "templates", name, ".json");
    auto parsed = file ? read_json_file(*file, label, nullptr) : std::nullopt;
    it = files_->emplace(name, parsed ? std::make_unique<Json>(std::move(*parsed)) : nullptr).first;
  }
  return it->second.get();
}

SceneBuilder::SceneBuilder(World& world, const TemplateSource& templates, std::string file_label)
    : world_(world), templates_(templates), file_(std::move(file_label)) {}

// Index parts attach without a slash: "Menu", "children", "[2]" becomes "Menu/children[2]".
std::string SceneBuilder::where() const {
  std::string w;
  for (const auto& s : path_) {
    if (!w.empty() && s.front() != '[') w += '/';
    w += s;
  }
  return w;
}

void SceneBuilder::error(std::string_view what) {
  problems_.push_back({file_, where(), std::string(what)});
}

// Queues a reference, since its target may come later in the file. File, path and scope are
// captured now because the walk will have moved on by the time finish() uses them.
void SceneBuilder::resolve(const std::string& path, std::function<std::string(Object&)> assign) {
  Pending p{path, {}, std::move(assign), file_, where()};
  if (!scopes_.empty() && scopes_.back()) p.scope = scopes_.back()->ref();
  pending_.push_back(std::move(p));
}

void SceneBuilder::asset(std::string_view kind, std::string_view folder, std::string_view extension,
                         const std::string& name) {
  std::string why;
  const auto file = resolve_content_file(templates_.content_dir(), folder, name, extension, &why);
  if (!file) {
    if (why == "bad name")
      error(std::string("bad ") + std::string(kind) + " name '" + name + "'");
    else
      error(std::string(kind) + " '" + name + "' is " + why);
    return;
  }
  // The name is checked in either case; only the test for existence is optional.
  if (!check_assets_) return;
  if (!std::filesystem::exists(*file)) error("missing " + std::string(kind) + " '" + name + "'");
}

// Entries that fail are left out of the result, so its indexes need not match those of the JSON
// array.
std::vector<Object*> SceneBuilder::build_all(const Json& objects, Transform* parent) {
  std::vector<Object*> out;
  if (!objects.is_array()) {
    error(detail::type_error("an array of objects", objects));
    return out;
  }
  for (size_t i = 0; i < objects.size(); ++i) {
    const Json& j = objects[i];
    const bool named = j.is_object() && j.contains("name") && j["name"].is_string();
    push(named ? j["name"].get<std::string>() : "[" + std::to_string(i) + "]");
    // Applies only to entries at the top of a scene; children and template contents are always
    // tried.
    if (!parent && template_stack_.empty() && surviving(j)) {
      pop();
      continue;
    }
    if (Object* o = build_object(j, parent)) {
      out.push_back(o);
      if (!parent) roots_.push_back(o);
    }
    pop();
  }
  return out;
}

// A persistent root of a scene lives on after its scene: loading that scene again must not
// make a second one. Paths of the scene to it then find the one that lives.
bool SceneBuilder::surviving(const Json& j) const {
  // A value of the wrong type counts as not persistent here; apply_common reports it once the
  // object is built.
  if (!j.is_object() || !j.contains("persistent") || j["persistent"] != true) return false;
  // Works out the name the object would get: its own, else its template's, else the default of
  // build_object. If these rules drift apart, a reload makes a second copy.
  std::string name = "Object";
  if (j.contains("name") && j["name"].is_string()) {
    name = j["name"].get<std::string>();
  } else if (j.contains("template") && j["template"].is_string()) {
    const Json* tpl = templates_.find(j["template"].get<std::string>(), nullptr);
    if (tpl && tpl->is_object() && tpl->contains("name") && (*tpl)["name"].is_string())
      name = (*tpl)["name"].get<std::string>();
  }
  for (Object* r : world_.roots())
    if (r->persistent() && !r->destroyed() && r->name() == name) return true;
  return false;
}

// Wraps the name in a minimal instance entry, so it takes the same path as a placed template.
// build_instance does not record roots, hence the push here.
Object* SceneBuilder::build_template(const std::string& name, Transform* parent) {
  Json j = {{"template", name}};
  Object* o = build_instance(j, parent);
  if (o && !parent) roots_.push_back(o);
  return o;
}

Object* SceneBuilder::build_object(const Json& j, Transform* parent) {
  if (!j.is_object()) {
    error(detail::type_error("an object", j));
    return nullptr;
  }
  // Templates placed inside templates multiply: a small file can describe millions of
  // objects or a chain deeper than the stack. One report, then nothing more is built.
  if (over_limit_) return nullptr;
  // The limit itself can be reached; the next object after it trips the flag, which stays set and
  // silences all further building.
  if (built_.size() >= kMaxBuiltObjects) {
    over_limit_ = true;
    error("builds more than " + std::to_string(kMaxBuiltObjects) + " objects");
    return nullptr;
  }
  // An instance is not counted here: its template comes back through build_object and is counted
  // there.
  if (j.contains("template")) return build_instance(j, parent);
  if (depth_ >= kMaxBuildDepth) {
    over_limit_ = true;
    error("objects nested deeper than " + std::to_string(kMaxBuildDepth) + " levels");
    return nullptr;
  }
  // Lowers the depth again on every return, so siblings start from the same level.
  struct Deeper {
    int& d;
    explicit Deeper(int& depth) : d(depth) { ++d; }
    ~Deeper() { --d; }
  } deeper(depth_);
  std::string name = "Object";
  if (j.contains("name")) {
    if (j["name"].is_string())
      name = j["name"].get<std::string>();
    else
      error(detail::type_error("a name", j["name"]));
  }
  Object& o = world_.create_loading_object(name, parent);
  built_.push_back(&o);
  // An empty top scope is filled by the first object created under it. This must come before the
  // components are read, because their references take the scope at that moment.
  if (!scopes_.empty() && !scopes_.back()) scopes_.back() = &o;
  apply_common(j, o);
  // Components before children, so creation order follows the file.
  if (j.contains("components")) build_components(j["components"], o);
  if (j.contains("children")) {
    push("children");
    build_all(j["children"], &o.transform());
    pop();
  }
  return &o;
}

// Builds the template first, then lays the entry's own keys, extra children and "set" over the
// result.
Object* SceneBuilder::build_instance(const Json& j, Transform* parent) {
  if (!j["template"].is_string()) {
    error(detail::type_error("a template name", j["template"]));
    return nullptr;
  }
  const std::string name = j["template"].get<std::string>();
  // The stack holds the templates being built right now, so A inside B inside A is caught, while
  // two A side by side are fine.
  for (const auto& t : template_stack_)
    if (t == name) {
      error("template '" + name + "' contains itself");
      return nullptr;
    }
  std::string label;
  bool nested = false;
  const Json* tpl = templates_.find(name, &label, &nested);
  if (!tpl) {
    error("missing template '" + name + "'");
    return nullptr;
  }
  // The template's own problems are reported against its own file and paths.
  std::string saved_file = std::move(file_);
  std::vector<std::string> saved_path = std::move(path_);
  file_ = label;
  path_.clear();
  if (nested) path_ = {"templates", name};
  template_stack_.push_back(name);
  // Starts empty and hides the outer scope, so references in this template do not resolve against
  // the one that places it.
  scopes_.push_back(nullptr);
  Object* root = build_object(*tpl, parent);
  scopes_.pop_back();
  template_stack_.pop_back();
  file_ = std::move(saved_file);
  path_ = std::move(saved_path);
  // Must come after the restore above, or later problems would be reported against the template's
  // file.
  if (!root) return nullptr;
  // The template is off the stack by now, so these keys belong to the placing file: a "position"
  // here replaces the template's, an absent key keeps it, and "persistent" is allowed on a scene
  // root.
  apply_common(j, *root);
  if (j.contains("children")) {
    push("children");
    build_all(j["children"], &root->transform());
    pop();
  }
  // Last, so that paths in "set" can also reach the children just added.
  if (j.contains("set")) apply_overrides(j["set"], *root);
  return root;
}

// Touches only what the keys name, which lets an instance run it a second time over a built
// template. A bad value is reported and the old one stays.
void SceneBuilder::apply_common(const Json& j, Object& o) {
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& k = it.key();
    const Json& v = it.value();
    push(k);
    if (k == "name") {
      if (v.is_string()) o.set_name(v.get<std::string>());
    } else if (k == "tag") {
      if (v.is_string())
        o.set_tag(v.get<std::string>());
      else
        error(detail::type_error("a tag", v));
    } else if (k == "layer") {
      if (v.is_number_integer() && v.get<int>() >= 0 && v.get<int>() < 32)
        o.set_layer(v.get<int>());
      else
        error(detail::type_error("a layer 0..31", v));
    } else if (k == "active") {
      if (v.is_boolean())
        o.set_active(v.get<bool>());
      else
        error(detail::type_error("a bool", v));
    } else if (k == "position") {
      glm::vec3 p;
      if (detail::read_floats(v, &p[0], 3, *this, "position")) o.transform().set_local_position(p);
    } else if (k == "rotation") {
      glm::vec3 e;
      if (detail::read_floats(v, &e[0], 3, *this, "rotation"))
        o.transform().set_local_euler_angles(e);
    } else if (k == "scale") {
      glm::vec3 s;
      if (detail::read_floats(v, &s[0], 3, *this, "scale")) o.transform().set_local_scale(s);
    } else if (k == "persistent") {
      // Only what a scene places at its root can outlive the scene.
      if (!v.is_boolean())
        error(detail::type_error("a bool", v));
      else if (o.transform().parent() || !template_stack_.empty())
        error("only a root object of a scene can be persistent");
      else if (v.get<bool>())
        world_.make_persistent(o);
    } else if (k != "components" && k != "children" && k != "template" && k != "set") {
      // Structural keys are passed over above, so what lands here is unknown, such as a misspelled
      // "postion".
      error("unknown key");
    }
    pop();
  }
}

// A bad entry is reported and skipped, and the ones after it are still added. Each continue pops
// first to keep the path balanced.
void SceneBuilder::build_components(const Json& list, Object& o) {
  push("components");
  if (!list.is_array()) {
    error(detail::type_error("an array of components", list));
    pop();
    return;
  }
  for (size_t i = 0; i < list.size(); ++i) {
    const Json& c = list[i];
    const bool typed = c.is_object() && c.contains("type") && c["type"].is_string();
    push(typed ? c["type"].get<std::string>() : "[" + std::to_string(i) + "]");
    if (!typed) {
      error("a component needs a \"type\"");
      pop();
      continue;
    }
    const ComponentType* type = registry().find(c["type"].get<std::string>());
    if (!type) {
      error("unknown component '" + c["type"].get<std::string>() + "'");
      pop();
      continue;
    }
    Component* comp = o.add_component(*type);
    read_fields(*comp, c);
    pop();
  }
  pop();
}

// Serves both new components and overrides. Fields that are not mentioned keep their current
// value.
void SceneBuilder::read_fields(Component& comp, const Json& entry) {
  const ComponentType& type = comp.type();
  // top marks the entry's own level, where "type", "fields" and "enabled" have a fixed meaning.
  // With {"enabled": false, "fields": {"enabled": true}} the component is switched off first, then
  // its field called "enabled" is read as true.
  auto read = [&](const Json& fields, bool top) {
    for (auto it = fields.begin(); it != fields.end(); ++it) {
      const std::string& k = it.key();
      if (top && (k == "type" || k == "fields")) continue;
      push(k);
      if (top && k == "enabled") {
        if (it.value().is_boolean())
          comp.set_enabled(it.value().get<bool>());
        else
          error(detail::type_error("a bool", it.value()));
      } else if (const FieldDesc* f = type.find_field(k)) {
        type.read_field(comp, *f, it.value(), *this);
      } else {
        error("unknown field of " + type.name);
      }
      pop();
    }
  };
  read(entry, true);
  // "fields" holds fields whose names are taken by the entry's own keys ("type", "enabled").
  if (entry.contains("fields")) {
    push("fields");
    if (entry["fields"].is_object())
      read(entry["fields"], false);
    else
      error(detail::type_error("an object of fields", entry["fields"]));
    pop();
  }
}

// "set": {"child/path": {"Component": {fields}}} on an instance sets fields of the template's
// components from the file that places it, so references may point outside the template.
void SceneBuilder::apply_overrides(const Json& set, Object& root) {
  push("set");
  if (!set.is_object()) {
    error(detail::type_error("an object of child paths", set));
    pop();
    return;
  }
  for (auto it = set.begin(); it != set.end(); ++it) {
    push(it.key());
    // "." stands for the instance's root itself; other keys are paths below it.
    Object* target = it.key() == "." ? &root : root.find_child(it.key());
    if (!target) {
      error("no such object in the template");
    } else if (!it.value().is_object()) {
      error(detail::type_error("an object of components", it.value()));
    } else {
      for (auto c = it.value().begin(); c != it.value().end(); ++c) {
        push(c.key());
        const ComponentType* type = registry().find(c.key());
        // An unregistered type and a component the object lacks end in the same message; overrides
        // do not add components.
        Component* comp = type ? target->get_component(*type) : nullptr;
        if (!comp)
          error("the object has no component '" + c.key() + "'");
        else if (!c.value().is_object())
          error(detail::type_error("an object of fields", c.value()));
        else
          read_fields(*comp, c.value());
        pop();
      }
    }
    pop();
  }
  pop();
}

// A path with a scope is searched only below it, with no fallback to the scene; empty or "." means
// the scope object itself.
Object* SceneBuilder::lookup(const Pending& p) const {
  if (p.scope) {
    if (p.path.empty() || p.path == ".") return p.scope.get();
    return p.scope->find_child(p.path);
  }
  const size_t slash = p.path.find('/');
  const std::string head = p.path.substr(0, slash);
  // Without a scope the first part names a root: "Menu/Title/Icon" looks for "Title/Icon" below
  // each root called "Menu". Roots may share a name, so a miss goes on to the next one.
  for (Object* r : roots_) {
    if (r->destroyed() || r->name() != head) continue;
    if (slash == std::string::npos) return r;
    if (Object* found = r->find_child(p.path.substr(slash + 1))) return found;
  }
  // Objects of this build come first; the world is asked last, which is how a persistent root
  // skipped by build_all is still found.
  return world_.find(p.path, true);
}

// Needs all objects in place. Problems carry the file and path saved with the reference, so
// error() is not used here.
void SceneBuilder::finish() {
  for (auto& p : pending_) {
    Object* o = lookup(p);
    if (!o) {
      problems_.push_back({p.file, p.where, "dangling reference '" + p.path + "'"});
      continue;
    }
    // assign returns an empty string on success, otherwise the text of the problem.
    if (std::string err = p.assign(*o); !err.empty()) problems_.push_back({p.file, p.where, err});
  }
  // Keeps a second call from assigning the same references again.
  pending_.clear();
}

}  // namespace zx
