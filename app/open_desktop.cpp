#include <dlfcn.h>
#include <unistd.h>

#include <system_error>
#include <vector>

#include "app/desktop_module.h"
#include "platform/core/self_path.h"

namespace zx {

std::unique_ptr<DesktopView> open_desktop_view(const DesktopSettings& settings, std::string& error,
                                               DesktopFault& fault) {
  fault = DesktopFault::Display;
  // Both places are found from the binary itself: beside it in a build tree, and in the
  // installed layout (PREFIX/bin/zorvex, PREFIX/lib/zorvex/) wherever that tree was unpacked.
  // No fixed path: a module of another build would not fit this binary's symbols.
  std::vector<std::filesystem::path> places;
  if (const std::filesystem::path here = running_binary_folder(); !here.empty()) {
    places.push_back(here / ZORVEX_DESKTOP_MODULE_NAME);
    places.push_back(
        (here / ZORVEX_DESKTOP_MODULE_FROM_BINARY / ZORVEX_DESKTOP_MODULE_NAME).lexically_normal());
  }
  std::string tried;
  for (const std::filesystem::path& place : places) {
    std::error_code ec;
    if (!std::filesystem::exists(place, ec)) continue;
    void* module = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
      const char* why = dlerror();
      error = "cannot open the desktop module " + place.string() + ": " + (why ? why : "?");
      return nullptr;
    }
    auto open = reinterpret_cast<OpenDesktopView>(dlsym(module, kOpenDesktopViewSymbol));
    if (!open) {
      error = "the desktop module " + place.string() + " has no " + kOpenDesktopViewSymbol;
      return nullptr;
    }
    return std::unique_ptr<DesktopView>(open(settings, error, fault));
  }
  error = "the desktop module " + std::string(ZORVEX_DESKTOP_MODULE_NAME) +
          " is neither beside the binary nor in " + ZORVEX_DESKTOP_MODULE_FROM_BINARY +
          " from its folder";
  return nullptr;
}

}  // namespace zx
