#pragma once

// Plumbing the game fixtures share: a scratch folder for profiles and content, and the reset
// of the game's class-wide state so that each test starts as a fresh process would.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

#include "app/registration.h"
#include "battle/GameManager.h"
#include "battle/InGameGUI.h"
#include "battle/PlayerTimer.h"
#include "enemies/AzuObjectPool.h"
#include "enemies/EnemyWaveSystem.h"
#include "player/CrossHairScale.h"
#include "player/FPSPlayer.h"
#include "player/SmoothMouseLook.h"
#include "player/WeaponEffects.h"
#include "state/GameManager1.h"
#include "state/game_data.h"

namespace zx::test {

// A new folder under the test run's temp folder, removed with everything in it on destruction.
class TempFolder {
 public:
  // Throws when the folder cannot be made: gtest then fails the test before its body runs.
  explicit TempFolder(const std::string& prefix) {
    std::string pattern =
        (std::filesystem::path(::testing::TempDir()) / (prefix + "XXXXXX")).string();
    if (!mkdtemp(pattern.data()))
      throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& rest) const { return path_ / rest; }

 private:
  std::filesystem::path path_;
};

// Every test starts from a new process's session.
inline void reset_game_session() { ::zx::reset_game_session(); }

}  // namespace zx::test
