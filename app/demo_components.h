#pragma once

// Small components that prove the engine layer and the script driver end to end.

#include <string>

#include "platform/core/component.h"
#include "platform/core/routine.h"
#include "platform/scene/describe.h"

namespace zx {

// A line of text shown to the player.
class Caption : public Component {
  ZX_COMPONENT(Caption)
 public:
  std::string text;
};

// Blinks its `light` on and off at `interval` seconds plus a random jitter, and counts the
// frames it has run.
class Beacon : public Component {
  ZX_COMPONENT(Beacon)
 public:
  Ref<Object> light;
  float interval = 0.5f;
  float jitter = 0.f;
  bool blinking = true;
  int frames = 0;
  int blinks = 0;

  void on_enable() override;
  void update() override { ++frames; }

  void start_blinking();
  void stop_blinking();
  void toggle();
  // Flashes the light once: toggles it, waits one interval, toggles it back.
  Routine flash();

 private:
  Routine blink_loop();
};

// Counts what it is told to add and shows "count: N" on its display.
class Counter : public Component {
  ZX_COMPONENT(Counter)
 public:
  int count = 0;
  int goal = 0;  // reaching it is logged once per crossing; 0: no goal
  std::string label;
  std::string profile_key;  // where save() keeps the count; empty: nowhere
  Ref<Caption> display;
  static int total;  // everything added by every counter

  void awake() override { refresh(); }

  void add(int amount);
  void reset();
  void save();

 private:
  void refresh();
};

void register_app_components(Registry& r);

}  // namespace zx
