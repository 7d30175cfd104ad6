#include <dlfcn.h>
#include <unistd.h>

#include <system_error>
#include <vector>

#include "app/desktop_module.h"

namespace zx {

namespace {

std::filesystem::path running_binary_folder() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : self.parent_path();
}

}  // namespace

std::unique_ptr<DesktopView> open_desktop_view(const DesktopSettings& settings, std::string& error,
                                               DesktopFault& fault) {
  fault = DesktopFault::Display;
  std::vector<std::filesystem::path> places;
  if (const std::filesystem::path here = running_binary_folder(); !here.empty())
    places.push_back(here / ZORVEX_DESKTOP_MODULE_NAME);
  places.push_back(ZORVEX_DESKTOP_MODULE_INSTALLED);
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
          " is neither beside the binary nor at " + ZORVEX_DESKTOP_MODULE_INSTALLED;
  return nullptr;
}

}  // namespace zx
