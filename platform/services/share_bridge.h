#pragma once

#include <string>
#include <vector>

#include "platform/core/world.h"

namespace zx {

// One call of the share plugin: what the share sheet was given.
struct ShareCall {
  std::string title;
  std::string subject;
  std::string message;
  bool operator==(const ShareCall&) const = default;
};

// Stand-in for the bridge to the phone's share plugin. It has the plugin unless a script
// takes it away, and records every share call instead of opening a share sheet.
class ShareBridge : public Service {
 public:
  // Whether the plugin's class can be had; a game asks once, when it starts.
  bool plugin_available() const { return plugin_available_; }
  void set_plugin_available(bool available) { plugin_available_ = available; }

  // Hands the texts to the share sheet; false (and nothing recorded) without the plugin.
  bool share(const std::string& title, const std::string& subject, const std::string& message);
  const std::vector<ShareCall>& calls() const { return calls_; }

 private:
  bool plugin_available_ = true;
  std::vector<ShareCall> calls_;
};

}  // namespace zx
