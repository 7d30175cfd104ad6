#pragma once

#include <string>

#include "platform/scene/describe.h"

// Turns a decoration: about y by `speed` degrees every frame, about x or z (or the reverse,
// "-x", "-z") by `speed` degrees a second. Any other axis is reported every frame.
class rotate : public zx::Component {
  ZX_COMPONENT(rotate)
 public:
  std::string rotate_along = "y";
  float speed = 10.f;

  void update() override;
};

// Turns a decoration as `rotate` does, and says nothing about an unknown axis.
class rotate1 : public zx::Component {
  ZX_COMPONENT(rotate1)
 public:
  std::string rotate_along = "y";
  float speed = 10.f;

  void update() override;
};

// Spins about z at 1000 degrees a second.
class Rotate : public zx::Component {
  ZX_COMPONENT(Rotate)
 public:
  void update() override;
};

// One frame of a rotator; false for an unknown axis.
bool turn_along(zx::Component& c, const std::string& axis, float speed);
