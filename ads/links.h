#pragma once

#include <string>

#include "platform/scene/describe.h"

// The addresses behind the rate, more-games and privacy buttons. The cross-promotion download
// fills them in; until it has, they are empty and the device refuses to open them.
class links : public zx::Component {
  ZX_COMPONENT(links)
 public:
  static std::string more_games_link;
  static std::string more_games_link1;
  static std::string rate_us_link;
  static std::string privacy_link;

  static void reset_session();
};
