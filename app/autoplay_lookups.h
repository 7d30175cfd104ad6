#pragma once

// What the bot looks up on screen, kept between frames: looking it up again every frame costs
// a walk over every component of the scene.

#include <cstdint>
#include <vector>

#include "platform/core/ref.h"

class NPCRegistry;

namespace zx {

class Button;
class Joystick;
class Object;
class TouchButton;
class TouchPad;
class World;

// The scene's buttons, on-screen controls, main camera and soldier register, found once per
// scene: the bot
// forgets them when a scene loads. A kept object that has been destroyed since reads empty
// through its handle and is passed over, or looked up again; a kept list is found again once
// a component of its type has been added.
class AutoplayLookups {
 public:
  explicit AutoplayLookups(World& world) : world_(world) {}

  void forget();

  // Every button of the scene, shown or not, in creation order.
  const std::vector<Ref<Button>>& buttons();
  // The on-screen buttons that show, in creation order.
  std::vector<TouchButton*> touch_buttons();
  // The first stick and look area that show.
  Joystick* joystick();
  TouchPad* touch_pad();
  // The first shown object tagged "MainCamera".
  Object* main_camera();
  // The battle's register of soldiers.
  NPCRegistry* npc_registry();

 private:
  // The components of one type, as of the world's count of that type's additions.
  template <class T>
  struct Kept {
    std::vector<Ref<T>> list;
    bool scanned = false;
    uint64_t added_at_scan = 0;
  };
  template <class T>
  const std::vector<Ref<T>>& all(Kept<T>& kept);

  World& world_;
  Kept<Button> buttons_;
  Kept<TouchButton> touch_buttons_;
  Kept<Joystick> joysticks_;
  Kept<TouchPad> touch_pads_;
  Ref<Object> camera_;
  Ref<NPCRegistry> npc_registry_;
};

}  // namespace zx
