#pragma once

// What the menu tests listen with: a component that hears the sounds the menu sends the main
// camera and the banners it asks the ad object for.

#include <algorithm>
#include <string>
#include <vector>

#include "platform/scene/describe.h"

namespace zx::test {

class Heard : public Component {
  ZX_COMPONENT(Heard)
 public:
  std::vector<std::string> messages;
  void Click() { messages.push_back("Click"); }
  void play_back_sound() { messages.push_back("play_back_sound"); }
  void LockButton() { messages.push_back("LockButton"); }
  void ShowBanner(int type) { messages.push_back("ShowBanner " + std::to_string(type)); }
  void HideBanner() { messages.push_back("HideBanner"); }
  int count(const std::string& m) const {
    return static_cast<int>(std::count(messages.begin(), messages.end(), m));
  }
};

inline void Heard::describe(Describe<Heard>& d) {
  d.op("Click", &Heard::Click)
      .op("play_back_sound", &Heard::play_back_sound)
      .op("LockButton", &Heard::LockButton)
      .op("ShowBanner", &Heard::ShowBanner)
      .op("HideBanner", &Heard::HideBanner);
}

}  // namespace zx::test
