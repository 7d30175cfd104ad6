/*
 * Switches the world between scenes and builds template instances while it runs. load only records
 * a name and load_async only queues an operation; end_frame does the work later, moving each
 * queued operation one stage per call and activating at most one scene. These routes and load_now
 * meet in activate, which tears down the old scene, builds the new one and wakes it. The template
 * source it leaves behind serves instantiate until the next switch.
 */
#include "platform/scene/scene_manager.h"

#include <fstream>
#include <sstream>

#include "platform/core/world.h"

namespace zx {

// templates_ points into template_files_, so that member has to be declared before it and outlive
// it.
SceneManager::SceneManager(World& world, std::filesystem::path content_dir)
    : world_(world),
      content_dir_(std::move(content_dir)),
      templates_(std::make_unique<TemplateSource>(content_dir_, nullptr, std::string(),
                                                  &template_files_)) {}

std::filesystem::path SceneManager::scene_file(std::string_view name) const {
  return content_dir_ / "scenes" / (std::string(name) + ".json");
}

bool SceneManager::exists(std::string_view name) const {
  // Scene names are flat: "a/b" is refused here although other content names may be relative
  // paths.
  if (name.find('/') != std::string_view::npos) return false;
  const auto file = resolve_content_file(content_dir_, "scenes", name, ".json");
  std::error_code ec;
  return file && std::filesystem::is_regular_file(*file, ec);
}

bool SceneManager::load(std::string_view name) {
  if (!exists(name)) {
    world_.log().error("Scene '" + std::string(name) + "' couldn't be loaded: no such scene");
    return false;
  }
  // A second request in the same frame replaces the first. The file is not parsed yet, so a syntax
  // error shows only at the end of the frame, and the old scene stays.
  pending_ = std::string(name);
  return true;
}

bool SceneManager::load_now(std::string_view name) {
  if (!exists(name)) {
    world_.log().error("Scene '" + std::string(name) + "' couldn't be loaded: no such scene");
    return false;
  }
  ContentProblem problem;
  auto json = read_json_file(scene_file(name), "scenes/" + std::string(name) + ".json", &problem);
  if (!json) {
    world_.log().error(problem.text());
    return false;
  }
  return activate(std::string(name), std::move(*json));
}

std::shared_ptr<LoadOperation> SceneManager::load_async(std::string_view name) {
  if (!exists(name)) {
    world_.log().error("Scene '" + std::string(name) + "' couldn't be loaded: no such scene");
    return nullptr;
  }
  auto op = std::make_shared<LoadOperation>();
  op->scene_ = std::string(name);
  loads_.push_back(op);
  return op;
}

void SceneManager::report(const std::vector<ContentProblem>& problems) {
  for (auto& p : problems) world_.log().error(p.text());
}

bool SceneManager::activate(const std::string& name, Json scene) {
  // Checked before anything is destroyed, so a malformed scene leaves the current one running.
  if (!scene.is_object() || !scene.contains("objects")) {
    world_.log().error("scenes/" + name + ".json: a scene needs \"objects\"");
    return false;
  }
  world_.notify_scene_unloading();
  world_.destroy_scene_objects();

  active_ = name;
  active_templates_ = scene.contains("templates") ? scene["templates"] : Json::object();
  const std::string label = "scenes/" + name + ".json";
  templates_ =
      std::make_unique<TemplateSource>(content_dir_, &active_templates_, label, &template_files_);
  SceneBuilder builder(world_, *templates_, label);
  builder.push("objects");
  builder.build_all(scene["objects"], nullptr);
  builder.pop();
  // References may point at objects built later in the file, so they are resolved after the whole
  // build and before activate_loaded wakes the components.
  builder.finish();
  report(builder.problems());
  world_.time().mark_scene_loaded();
  world_.activate_loaded(builder.built());
  world_.notify_scene_loaded();
  return true;
}

Object* SceneManager::build_instance(const TemplateRef& tpl, Transform* parent,
                                     const std::function<void(Object&)>& place) {
  SceneBuilder builder(world_, *templates_,
                       active_.empty() ? "templates" : "scenes/" + active_ + ".json");
  Object* root = builder.build_template(tpl.name, parent);
  builder.finish();
  report(builder.problems());
  if (!root) return nullptr;
  // Posed before waking, so components start with the final position and rotation.
  if (place) place(*root);
  world_.activate_loaded(builder.built());
  return root;
}

Object* SceneManager::instantiate(const TemplateRef& tpl, const glm::vec3& position,
                                  const glm::quat& rotation, Transform* parent) {
  return build_instance(tpl, parent, [&](Object& root) {
    root.transform().set_position(position);
    root.transform().set_rotation(rotation);
  });
}

Object* SceneManager::instantiate(const TemplateRef& tpl, Transform* parent) {
  return build_instance(tpl, parent, {});
}

void SceneManager::advance(LoadOperation& op) {
  const std::string label = "scenes/" + op.scene_ + ".json";
  switch (op.stage_) {
    case 0: {  // read the file
      std::error_code ec;
      // file_size returns the largest possible value on error, so without the ec test a vanished
      // file would be reported as too large.
      if (std::filesystem::file_size(scene_file(op.scene_), ec) > kMaxContentFileBytes && !ec) {
        world_.log().error(label + ": larger than " + std::to_string(kMaxContentFileBytes >> 20) +
                           " MiB");
        op.failed_ = true;
        op.done_ = true;
        break;
      }
      std::ifstream in(scene_file(op.scene_), std::ios::binary);
      std::stringstream ss;
      ss << in.rdbuf();
      op.text_ = ss.str();
      op.progress_ = 0.3f;
      op.stage_ = 1;
      break;
    }
    case 1: {  // parse it
      ContentProblem problem;
      op.json_ = parse_content_json(op.text_, label, &problem);
      op.text_.clear();
      if (op.json_) {
        op.progress_ = 0.6f;
        op.stage_ = 2;
      } else {
        world_.log().error(problem.text());
        op.failed_ = true;
        op.done_ = true;
      }
      break;
    }
    case 2:  // ready: held loads wait here
      op.progress_ = 0.9f;
      op.stage_ = 3;
      break;
    default:
      break;
  }
}

void SceneManager::end_frame() {
  // One background step per frame; the first ready load allowed to activate switches.
  std::shared_ptr<LoadOperation> activating;
  for (auto& op : loads_) {
    if (op->done_) continue;
    // Stages 0, 1 and 2 take three frames, with progress 0.3, 0.6 and 0.9, so a load activates on
    // the fourth at the earliest. A second ready load waits for a later frame.
    if (op->stage_ < 3)
      advance(*op);
    else if (op->allow_scene_activation && !activating)
      activating = op;
  }
  std::erase_if(loads_, [](const auto& op) { return op->done_; });
  if (activating) {
    // The list and pending_ are settled before activate, so that a load or load_async called while
    // the scene wakes survives to the next frame. A load requested earlier in this frame is
    // dropped. The local pointer keeps the operation alive once it is off the list.
    std::erase(loads_, activating);
    pending_.reset();
    activating->done_ = true;
    activating->progress_ = 1.f;
    activate(activating->scene_, std::move(*activating->json_));
    return;
  }
  if (pending_) {
    std::string name = std::move(*pending_);
    // Cleared before loading, for the same reason: a request made while the new scene wakes stays
    // pending.
    pending_.reset();
    load_now(name);
  }
}

}  // namespace zx
