#pragma once

#include "platform/scene/describe.h"

// Keeps one copy of its object for the whole run: the first survives scene changes, and any
// later one (the scene loaded again) removes itself.
class infinite_object : public zx::Component {
  ZX_COMPONENT(infinite_object)
 public:
  static inline bool objCreated = false;

  void awake() override;
};
