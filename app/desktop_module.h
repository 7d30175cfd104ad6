#pragma once

// The desktop client lives in a shared module of its own, opened only when a window or a
// picture is asked for: headless runs never load the window, drawing and sound libraries
// (mapping and relocating them was most of a short run's start-up).

#include <filesystem>
#include <memory>
#include <string>

#include "app/desktop.h"

namespace zx {

class Driver;
class Engine;
struct EngineOptions;

// What the game binary asks of the desktop client (see DesktopClient).
class DesktopView {
 public:
  virtual ~DesktopView() = default;
  virtual void prepare(EngineOptions& options) const = 0;
  virtual void attach(Engine& engine) = 0;
  virtual void add_commands(Driver& driver) = 0;
  virtual void run(Engine& engine, long long max_frames) = 0;
  virtual bool screenshot(Engine& engine, long long frames, const std::filesystem::path& png,
                          std::string& error) = 0;
};

// The module's entry point, by this name: null with the reason and the kind of fault when the
// client cannot open.
inline constexpr const char* kOpenDesktopViewSymbol = "zx_open_desktop_view";
using OpenDesktopView = DesktopView* (*)(const DesktopSettings& settings, std::string& error,
                                         DesktopFault& fault);

// Opens the module (beside the running binary, else where it is installed) and the client in
// it; null with the reason when either fails (a module that is missing or cannot be loaded
// counts as a display fault: the desktop client is not there). The module stays loaded for
// the process.
std::unique_ptr<DesktopView> open_desktop_view(const DesktopSettings& settings, std::string& error,
                                               DesktopFault& fault);

}  // namespace zx
