#pragma once

#include <string>

#include "platform/scene/describe.h"

// Buttons that open the store page of a game whose package id the scene gives them.
class open_adv_games : public zx::Component {
  ZX_COMPONENT(open_adv_games)
 public:
  void open_link(std::string pkg_id);
};
