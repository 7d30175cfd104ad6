#pragma once

#include <string>
#include <vector>

#include "platform/scene/describe.h"

// Shows one of its texts, drawn at random when it starts.
class show_random_texts : public zx::Component {
  ZX_COMPONENT(show_random_texts)
 public:
  std::vector<std::string> texts;

  void start() override;
};
