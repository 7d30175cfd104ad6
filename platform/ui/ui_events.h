#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/world.h"

namespace zx {

class Selectable;
struct Touch;

struct TapResult {
  bool ok = false;
  std::string error;
};

// The UI event system. Each frame it takes the Input service's touches (install Input
// first) and turns them into presses and pointer events: a finger going down presses the
// selectable it lands on (see Selectable) and tells the pointer handler it lands on (see
// PointerHandler); lifting it over the same selectable clicks it. What a finger lands on is
// the topmost raycast target of the active objects on the showing canvases: canvases by
// sort order, objects in hierarchy order, later siblings above earlier ones.
//
// The touches are handled in this service's update, after the components' update hooks, so
// what a press changes (and what on-screen controls feed the Input service) is seen by the
// components from the next frame on.
class UiEvents : public Service {
 public:
  static constexpr glm::vec2 kDefaultScreen{1280.f, 720.f};

  explicit UiEvents(World& world) : world_(world) {}

  // The screen size the canvases lay out against, in pixels; the desktop window sets it.
  glm::vec2 screen_size() const { return screen_size_; }
  void set_screen_size(glm::vec2 size);
  float drag_threshold = 8.f;  // pixels

  // The object of the topmost raycast target at a screen point, or nullptr.
  Object* raycast(glm::vec2 point) const;
  // The selectable a press at that object reaches (interactable or not), or nullptr.
  static Selectable* press_target(Object& hit);

  // Taps the object the way a finger would at the centre of its rectangle (the script
  // driver's tap): the press there has to reach the object's own selectable, one inside it,
  // or the one it belongs to. On success the selectable has been clicked; otherwise the
  // error tells why not (inactive, off screen, covered and by what, not pressable, not
  // interactable).
  TapResult tap(Object& target);

  void update(float dt) override;
  void scene_unloading() override;

 private:
  struct Finger {
    int id = 0;
    Ref<Selectable> selectable;
    bool pressed = false;  // the selectable was interactable when the finger went down
    Ref<Component> handler;
    glm::vec2 press_position{0.f};
    glm::vec2 position{0.f};
    bool dragging = false;
  };

  void finger_down(const Touch& t);
  void finger_moved(const Touch& t);
  void finger_up(int id, glm::vec2 position, bool canceled);
  Finger* find(int id);

  World& world_;
  glm::vec2 screen_size_ = kDefaultScreen;
  std::vector<Finger> fingers_;
};

}  // namespace zx
