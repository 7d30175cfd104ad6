/*
 * Builds a running game from its options and takes it down again. The constructor first fills in
 * the empty paths, then makes the world, the profile store that writes to the world's log, the
 * scene manager and last the services, each step using what the earlier ones made. After that the
 * game moves only when step() is called. Teardown has an order of its own, since the world and the
 * profile store refer to each other.
 */
#include "app/engine.h"

#include <cstdlib>

#include "platform/anim/animation.h"
#include "platform/audio/audio.h"
#include "platform/core/self_path.h"
#include "platform/core/world.h"
#include "platform/device/device.h"
#include "platform/gui/gui.h"
#include "platform/input/input.h"
#include "platform/nav/nav_service.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/scene/scene_manager.h"
#include "platform/services/analytics.h"
#include "platform/services/share_bridge.h"
#include "platform/services/video_ad_network.h"
#include "platform/storage/profile_store.h"
#include "platform/ui/localization.h"
#include "platform/ui/ui_events.h"
#include "platform/web/web.h"

namespace zx {

std::filesystem::path content_dir_for(const std::filesystem::path& binary_folder) {
  // The error_code overloads do not throw: a folder that cannot be examined counts as absent and
  // the search moves on. The last choice is returned unchecked, so the result may name a folder
  // that does not exist.
  std::error_code ec;
  if (!binary_folder.empty()) {
    const std::filesystem::path installed =
        (binary_folder / ZORVEX_CONTENT_FROM_BINARY).lexically_normal();
    if (std::filesystem::is_directory(installed, ec)) return installed;
  }
  const std::filesystem::path source = ZORVEX_SOURCE_CONTENT;
  if (std::filesystem::is_directory(source, ec)) return source;
  return ZORVEX_INSTALL_CONTENT;
}

std::filesystem::path default_content_dir() {
  return content_dir_for(running_binary_folder());
}

std::filesystem::path default_nav_cache_dir() {
  const char* cache_home = std::getenv("XDG_CACHE_HOME");
  // The XDG rules say a relative value is to be ignored.
  if (cache_home && std::filesystem::path(cache_home).is_absolute())
    return std::filesystem::path(cache_home) / "zorvex" / "navmesh";
  const char* home = std::getenv("HOME");
  if (home && std::filesystem::path(home).is_absolute())
    return std::filesystem::path(home) / ".cache" / "zorvex" / "navmesh";
  // Without an absolute path from either variable there is no sensible place, and a relative one
  // would depend on the working folder.
  return {};
}

// Expects content_dir and profile_path to be filled in already, as the Engine constructor does;
// only an empty nav_cache_dir is resolved here.
void install_services(World& world, const EngineOptions& options) {
  // Input first: the UI events read its touches, the on-screen controls feed it.
  world.add_service<Input>(world);
  world.add_service<UiEvents>(world);
  world.add_service<Gui>(world);
  world.add_service<Physics>(world, options.content_dir);
  // With nav_cache off, set_cache_dir() is not called at all, whatever folder the options name.
  NavService& nav = world.add_service<NavService>(world);
  if (options.nav_cache)
    nav.set_cache_dir(options.nav_cache_dir.empty() ? default_nav_cache_dir()
                                                    : options.nav_cache_dir);
  world.add_service<Animation>(world, options.content_dir);
  world.add_service<Audio>(world, options.content_dir,
                           options.audio_backend ? options.audio_backend(world) : nullptr);
  world.add_service<Render>(world);
  world.add_service<Localization>(world, options.content_dir);
  world
      .add_service<Device>(world,
                           options.desktop ? DevicePlatform::Desktop : DevicePlatform::Headless)
      .set_package_id("com.zorvex.robots");
  world.add_service<Web>().set_site_override(options.publisher_site);
  // The network keeps its own small state beside the profile, as it would on a phone.
  const auto ad_state = options.profile_path.parent_path() /
                        (options.profile_path.filename().string() + ".adnet.json");
  world.add_service<VideoAdNetwork>(ad_state, &world.log(), &world);
  // The suffix is added to the full file name, so p1.json gets p1.json.analytics.jsonl and two
  // profiles in one folder keep separate files.
  const auto events = options.profile_path.parent_path() /
                      (options.profile_path.filename().string() + ".analytics.jsonl");
  world.add_service<Analytics>(events, &world.log());
  world.add_service<ShareBridge>();
}

Engine::Engine(EngineOptions options) : options_(std::move(options)) {
  // Written back into options_, so that the scene manager, the services and callers of options()
  // all see the resolved paths.
  if (options_.content_dir.empty()) options_.content_dir = default_content_dir();
  if (options_.profile_path.empty()) options_.profile_path = ProfileStore::default_path();
  world_ = std::make_unique<World>(options_.seed);
  world_->log().set_echo(options_.echo_log);
  world_->set_development_build(options_.dev);
  // The store takes the log of the world made just above, which is why the destructor has to
  // detach it.
  profile_ = std::make_unique<ProfileStore>(options_.profile_path, &world_->log());
  world_->set_profile(profile_.get());
  world_->set_scenes(std::make_unique<SceneManager>(*world_, options_.content_dir));
  install_services(*world_, options_);
}

Engine::~Engine() {
  // The world's teardown may still write to the profile; its last commit comes after the
  // world, and with it the log, is gone, so it reports through the saving listener only.
  world_.reset();
  profile_->set_log(nullptr);
}

// Defined here because the header only declares World and cannot call into it.
SceneManager& Engine::scenes() {
  return world_->scenes();
}

void Engine::step() {
  // The frame time comes from the options and not from a clock, so N steps cover N * dt of game
  // time however fast they run.
  world_->step(options_.dt);
}

}  // namespace zx
