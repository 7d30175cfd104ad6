#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

namespace zx {

class World;
class ProfileStore;
class SceneManager;
class AudioBackend;

struct EngineOptions {
  std::filesystem::path content_dir;   // empty: default_content_dir()
  std::filesystem::path profile_path;  // empty: ProfileStore::default_path()
  // Where built navigation meshes are kept across runs; empty: default_nav_cache_dir().
  // With nav_cache off they are kept in memory only.
  std::filesystem::path nav_cache_dir;
  bool nav_cache = true;
  uint64_t seed = 1;
  float dt = 1 / 60.f;
  bool dev = false;
  bool echo_log = false;
  // The desktop client: a sound device (none plays silently) and the desktop platform.
  std::function<std::unique_ptr<AudioBackend>(World&)> audio_backend;
  bool desktop = false;
  // The publisher's site the house ads download from, ending in "/"; empty: the Profile's
  // "publisher_site", else the published address.
  std::string publisher_site;
};

// The content of an installed tree, found from the binary's folder (PREFIX/bin to
// PREFIX/share/zorvex/content) wherever the tree was unpacked; else the source tree's
// content/ while it exists (running from a build tree); else the configured install prefix's.
std::filesystem::path content_dir_for(const std::filesystem::path& binary_folder);
// content_dir_for() the running binary's folder.
std::filesystem::path default_content_dir();

// The user's cache folder for navigation meshes: $XDG_CACHE_HOME/zorvex/navmesh, else
// ~/.cache/zorvex/navmesh; empty when neither is known.
std::filesystem::path default_nav_cache_dir();

// Adds every engine service to a fresh world, in the order they step.
void install_services(World& world, const EngineOptions& options);

// One running game: the profile store, the seeded world with its services and the scene
// manager. Frames advance only through step(), at the fixed frame time.
class Engine {
 public:
  explicit Engine(EngineOptions options);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  World& world() { return *world_; }
  ProfileStore& profile() { return *profile_; }
  SceneManager& scenes();
  const EngineOptions& options() const { return options_; }

  void step();

  // Whatever can ask the game to end (the device's quit flag, a signal) reports here.
  void set_quit_check(std::function<bool()> check) { quit_check_ = std::move(check); }
  bool quit_requested() const { return quit_check_ && quit_check_(); }

 private:
  EngineOptions options_;
  // Declared before the world so that it outlives it: components may write the profile
  // while they are destroyed.
  std::unique_ptr<ProfileStore> profile_;
  std::unique_ptr<World> world_;
  std::function<bool()> quit_check_;
};

}  // namespace zx
