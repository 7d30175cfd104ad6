/*
 * Keeps the texts of each share call in order, unless the plugin is unavailable.
 */
#include "platform/services/share_bridge.h"

namespace zx {

bool ShareBridge::share(const std::string& title, const std::string& subject,
                        const std::string& message) {
  if (!plugin_available_) return false;
  calls_.push_back({title, subject, message});
  return true;
}

}  // namespace zx
