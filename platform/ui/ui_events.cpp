/*
 * Turns touches into presses, clicks and drag events, and lets a script press a widget by its
 * object. update passes each touch by phase to finger_down, finger_moved or finger_up, which share
 * the fingers_ list. An entry remembers what was hit at the start, so later events go there rather
 * than to whatever lies under the finger by then. tap adds no entry: it makes the same hit test,
 * then presses, releases and clicks within one call.
 */
#include "platform/ui/ui_events.h"

#include <algorithm>
#include <cstdio>

#include "platform/gui/gui.h"
#include "platform/input/input.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/pointer_handler.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_tree.h"

namespace zx {

namespace {

// The nearest enabled component of type T on the object or above it.
template <class T>
T* nearest_above(Object& o) {
  // The cast goes by run-time type, so T may also be an interface that a component implements, as
  // with PointerHandler. The object itself is searched before its parents.
  for (Transform* t = &o.transform(); t; t = t->parent())
    for (auto& c : t->object().components())
      if (auto* found = dynamic_cast<T*>(c.get()); found && c->active_and_enabled()) return found;
  return nullptr;
}

// Looked up again before each event, because a handler may have been disabled since the press; it
// then gets no more events.
PointerHandler* handler_of(const Ref<Component>& ref) {
  Component* c = ref.get();
  return c && c->active_and_enabled() ? dynamic_cast<PointerHandler*>(c) : nullptr;
}

Canvas* outermost_canvas(Object& o) {
  Canvas* found = nullptr;
  // Walks on to the root, so the last canvas found, the highest one, wins.
  for (Transform* t = &o.transform(); t; t = t->parent())
    if (Canvas* c = t->object().get_component<Canvas>()) found = c;
  return found;
}

std::string point_text(glm::vec2 p) {
  char buf[64];
  std::snprintf(buf, sizeof buf, " at (%g, %g)", p.x, p.y);
  return buf;
}

}  // namespace

void UiEvents::set_screen_size(glm::vec2 size) {
  // A size with an empty or negative side is ignored and the previous one stays.
  if (size.x > 0.f && size.y > 0.f) screen_size_ = size;
}

Object* UiEvents::raycast(glm::vec2 point) const {
  Object* top = nullptr;
  visit_ui(world_, [&](Object& o, const UiSpace& space, const Canvas&) {
    for (auto& c : o.components()) {
      auto* g = dynamic_cast<const Graphic*>(c.get());
      if (!g || !g->raycast_target || !g->active_and_enabled()) continue;
      // Objects arrive bottom first, so a later hit overwrites an earlier one and the topmost
      // remains. The return ends only this object's visit: its first enabled raycast graphic
      // decides for it.
      if (space.screen_rect().contains(point)) top = &o;
      return;
    }
  });
  return top;
}

Selectable* UiEvents::press_target(Object& hit) {
  return nearest_above<Selectable>(hit);
}

// The checks run from the broadest obstacle to the narrowest, and the first that fails gives the
// error. A success sends no pointer events, only the selectable's press, release and click.
TapResult UiEvents::tap(Object& target) {
  if (target.destroyed()) return {false, "the object is destroyed"};
  const std::string name = "'" + target.path() + "'";
  if (!target.active_in_scene()) return {false, name + " is inactive"};
  const Canvas* canvas = outermost_canvas(target);
  if (!canvas) return {false, name + " is not on a canvas"};
  if (!canvas->enabled()) return {false, name + " is on a disabled canvas"};

  const glm::vec2 p = ui_space_of(target).screen_rect().center();
  if (!Rect{glm::vec2(0.f), screen_size_}.contains(p))
    return {false, name + " is off screen" + point_text(p)};
  if (const Gui* gui = world_.service<Gui>(); gui && gui->covers(p))
    return {false, name + " is covered by an immediate-mode screen" + point_text(p)};
  // The selectable reached counts when it is the target's own, inside it, or its owner
  // (a tap on a button's caption taps the button).
  auto related = [&](Object& o) {
    return o.transform().is_child_of(target.transform()) ||
           target.transform().is_child_of(o.transform());
  };
  Object* hit = raycast(p);
  Selectable* s = hit ? press_target(*hit) : nullptr;
  if (s && related(s->object())) {
    if (!s->interactable) return {false, name + " is not interactable"};
    s->press_began();
    s->press_ended();
    s->click();
    return {true, {}};
  }
  if (hit && !related(*hit))
    return {false, name + " is covered by '" + hit->path() + "'" + point_text(p)};
  if (!hit) return {false, name + " is not pressable: no raycast target" + point_text(p)};
  // What is left is a hit on the target's own branch with no enabled selectable on the hit object
  // or above it.
  return {false, name + " is not pressable: no button on it or above it"};
}

// ---- Fingers -------------------------------------------------------------------------------

UiEvents::Finger* UiEvents::find(int id) {
  for (Finger& f : fingers_)
    if (f.id == id) return &f;
  return nullptr;
}

void UiEvents::update(float) {
  Input* input = world_.service<Input>();
  if (!input) return;
  const std::vector<Touch> touches = input->touches();
  for (const Touch& t : touches) {
    switch (t.phase) {
      case TouchPhase::Began:
        // A new touch with an id still held ends the old press first, without a click, which keeps
        // ids unique in fingers_.
        if (Finger* f = find(t.finger_id)) finger_up(f->id, f->position, true);
        finger_down(t);
        break;
      case TouchPhase::Moved:
        finger_moved(t);
        break;
      case TouchPhase::Stationary:
        break;
      case TouchPhase::Ended:
      case TouchPhase::Canceled:
        // The last stretch of movement is delivered before the lift, so a drag reaches its final
        // position, or even begins, ahead of on_end_drag.
        if (t.delta != glm::vec2(0.f)) finger_moved(t);
        finger_up(t.finger_id, t.position, t.phase == TouchPhase::Canceled);
        break;
    }
  }
  // A finger the Input service no longer has lifts without a click.
  std::vector<std::pair<int, glm::vec2>> lost;
  // Ids are collected first because finger_up erases from fingers_, which would break this loop.
  for (const Finger& f : fingers_)
    if (std::none_of(touches.begin(), touches.end(),
                     [&](const Touch& t) { return t.finger_id == f.id; }))
      lost.emplace_back(f.id, f.position);
  for (auto& [id, position] : lost) finger_up(id, position, true);
}

void UiEvents::scene_unloading() {
  std::vector<std::pair<int, glm::vec2>> all;
  for (const Finger& f : fingers_) all.emplace_back(f.id, f.position);
  for (auto& [id, position] : all) finger_up(id, position, true);
}

void UiEvents::finger_down(const Touch& t) {
  Finger f;
  f.id = t.finger_id;
  f.press_position = f.position = t.position;
  // An immediate-mode screen drawn over the canvases takes the touches that land on it.
  const Gui* gui = world_.service<Gui>();
  // A finger that lands on an immediate-mode screen is still tracked, but with nothing attached,
  // so sliding it onto a canvas widget has no effect.
  if (Object* hit = gui && gui->covers(t.position) ? nullptr : raycast(t.position)) {
    if (Selectable* s = press_target(*hit)) {
      f.selectable = ref_to(*s);
      f.pressed = s->interactable;
      if (f.pressed) s->press_began();
    }
    if (auto* h = nearest_above<PointerHandler>(*hit))
      f.handler = dynamic_cast<Component&>(*h).ref();
  }
  const Ref<Component> handler = f.handler;
  // Stored before the handler runs, so a scene change made there finds this finger and lifts it.
  fingers_.push_back(std::move(f));
  if (PointerHandler* h = handler_of(handler))
    h->on_pointer_down({t.finger_id, t.position, glm::vec2(0.f), t.position});
}

// Handlers may run any code, even a scene change that drops every finger: the finger's
// state is settled before they are called, and no reference to it is held across the call.
void UiEvents::finger_moved(const Touch& t) {
  Finger* f = find(t.finger_id);
  if (!f) return;
  f->position = t.position;
  PointerHandler* h = handler_of(f->handler);
  if (!h) return;
  PointerEvent e{t.finger_id, t.position, t.delta, f->press_position};
  if (f->dragging) {
    h->on_drag(e);
    return;
  }
  // Measured from the press, not from the last move: with a threshold of 8, moves of 5 and then 4
  // pixels in one direction start a drag at 9. on_begin_drag gets that whole 9 as its delta, and
  // on_drag starts with the next move.
  if (glm::distance(t.position, f->press_position) < drag_threshold) return;
  f->dragging = true;
  e.delta = t.position - f->press_position;
  h->on_begin_drag(e);
}

void UiEvents::finger_up(int id, glm::vec2 position, bool canceled) {
  auto it =
      std::find_if(fingers_.begin(), fingers_.end(), [&](const Finger& f) { return f.id == id; });
  if (it == fingers_.end()) return;
  const Finger f = std::move(*it);
  fingers_.erase(it);
  const PointerEvent e{id, position, glm::vec2(0.f), f.press_position};
  if (PointerHandler* h = handler_of(f.handler)) {
    if (f.dragging) h->on_end_drag(e);
    // on_end_drag may have disabled or removed the handler, so it is looked up again.
    if ((h = handler_of(f.handler))) h->on_pointer_up(e);
  }
  Selectable* s = f.selectable.get();
  if (!s || !f.pressed) return;
  s->press_ended();
  if (canceled) return;
  // The click needs the release to reach the same selectable, though perhaps through another child
  // of it. Having dragged does not rule it out.
  Object* hit = raycast(position);
  if (hit && press_target(*hit) == s) s->click();
}

}  // namespace zx
