#include "app/engine.h"

#include "platform/core/world.h"
#include "platform/scene/scene_manager.h"
#include "platform/storage/profile_store.h"

namespace zx {

std::filesystem::path default_content_dir() {
  std::error_code ec;
  const std::filesystem::path source = ZORVEX_SOURCE_CONTENT;
  if (std::filesystem::is_directory(source, ec)) return source;
  return ZORVEX_INSTALL_CONTENT;
}

void install_services(World& /*world*/, const EngineOptions& /*options*/) {}

Engine::Engine(EngineOptions options) : options_(std::move(options)) {
  if (options_.content_dir.empty()) options_.content_dir = default_content_dir();
  if (options_.profile_path.empty()) options_.profile_path = ProfileStore::default_path();
  world_ = std::make_unique<World>(options_.seed);
  world_->log().set_echo(options_.echo_log);
  profile_ = std::make_unique<ProfileStore>(options_.profile_path, &world_->log());
  world_->set_profile(profile_.get());
  world_->set_scenes(std::make_unique<SceneManager>(*world_, options_.content_dir));
  install_services(*world_, options_);
}

Engine::~Engine() = default;

SceneManager& Engine::scenes() { return world_->scenes(); }

void Engine::step() { world_->step(options_.dt); }

}  // namespace zx
