#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/assets.h"
#include "platform/scene/scene_file.h"

namespace zx {

class World;
class Object;
class Transform;

// A background scene load. It reads, parses and prepares the scene over a few frames; a
// held load (allow_scene_activation false) stops at a progress of exactly 0.9.
class LoadOperation {
 public:
  const std::string& scene() const { return scene_; }
  float progress() const { return progress_; }
  bool is_done() const { return done_; }
  bool failed() const { return failed_; }
  bool allow_scene_activation = true;

 private:
  friend class SceneManager;
  std::string scene_;
  int stage_ = 0;
  float progress_ = 0.f;
  bool done_ = false;
  bool failed_ = false;
  std::string text_;
  std::optional<Json> json_;
};

// Loads scenes by name from content/scenes/<name>.json and builds templates at run time.
class SceneManager {
 public:
  SceneManager(World& world, std::filesystem::path content_dir);

  const std::filesystem::path& content_dir() const { return content_dir_; }
  bool exists(std::string_view name) const;
  const std::string& active_scene() const { return active_; }

  // Switches to the scene at the end of the current frame. An unknown name is logged and
  // the current scene stays.
  bool load(std::string_view name);
  // Switches at once (start-up, tests).
  bool load_now(std::string_view name);
  // Background load; nullptr (logged) for an unknown name.
  std::shared_ptr<LoadOperation> load_async(std::string_view name);
  void reload() { load(active_); }

  // Builds an object from a template (the active scene's own first, then
  // content/templates/). Its components run created and enabled before this returns.
  Object* instantiate(const TemplateRef& tpl, const glm::vec3& position, const glm::quat& rotation,
                      Transform* parent = nullptr);
  Object* instantiate(const TemplateRef& tpl, Transform* parent = nullptr);

  // Called by the world at the end of each frame.
  void end_frame();

 private:
  std::filesystem::path scene_file(std::string_view name) const;
  bool activate(const std::string& name, Json scene);
  void advance(LoadOperation& op);
  void report(const std::vector<ContentProblem>& problems);
  // Builds a template instance; `place` may pose it before its components wake.
  Object* build_instance(const TemplateRef& tpl, Transform* parent,
                         const std::function<void(Object&)>& place);

  World& world_;
  std::filesystem::path content_dir_;
  std::string active_;
  Json active_templates_ = Json::object();
  TemplateFiles template_files_;  // parsed once per run
  std::unique_ptr<TemplateSource> templates_;
  std::optional<std::string> pending_;
  std::vector<std::shared_ptr<LoadOperation>> loads_;
};

}  // namespace zx
