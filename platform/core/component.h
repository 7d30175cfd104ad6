#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/core/arg.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"

namespace zx {

class Object;
class Transform;
class World;
class ComponentType;
class Collider;
struct Collision;

// The per-frame hooks, as bits: the world calls a component's hook only when its class
// overrides it, so the many components that only react to events cost nothing per frame.
enum FrameHook : unsigned {
  kHookUpdate = 1u << 0,
  kHookLateUpdate = 1u << 1,
  kHookFixedUpdate = 1u << 2,
  kAllFrameHooks = kHookUpdate | kHookLateUpdate | kHookFixedUpdate,
};

// Base of every behaviour attached to an object. The world calls the hooks; see World for
// the order in which it does.
class Component {
 public:
  Component() = default;
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  // The component's description. (A component may name a field `type`; it then hides this
  // inside its own class, and component_type() still answers.)
  const ComponentType& type() const { return component_type(); }
  virtual const ComponentType& component_type() const = 0;

  Object& object() const { return *object_; }
  Transform& transform() const;
  World& world() const;

  bool enabled() const { return enabled_; }
  void set_enabled(bool enabled);
  // Enabled, on an object that is active in the scene, and not destroyed.
  bool active_and_enabled() const;
  bool destroyed() const { return !anchor_->alive; }
  bool started() const { return started_; }

  Ref<Component> ref() { return Ref<Component>(this, anchor_); }
  const std::shared_ptr<Anchor>& anchor() const { return anchor_; }

  // Runs the operation of that name (from the component's description) after `seconds` of
  // scaled game time; cancelled when the object is deactivated or destroyed.
  void invoke(std::string_view operation, float seconds);
  void invoke_repeating(std::string_view operation, float seconds, float rate);
  void cancel_invoke(std::string_view operation);
  void cancel_invoke();
  bool is_invoking(std::string_view operation) const;

  // Starts a routine at once; it runs until its first wait inside this call. Refused (empty id)
  // while the object is inactive.
  RoutineId start_routine(Routine routine);
  void stop_routine(RoutineId id);
  void stop_all_routines();

  // Hooks.
  virtual void awake() {}
  virtual void on_enable() {}
  virtual void start() {}
  virtual void update() {}
  virtual void late_update() {}
  virtual void fixed_update() {}
  virtual void on_disable() {}
  virtual void on_destroy() {}
  virtual void on_trigger_enter(Collider&) {}
  virtual void on_trigger_stay(Collider&) {}
  virtual void on_trigger_exit(Collider&) {}
  virtual void on_collision_enter(const Collision&) {}

  // The FrameHook bits of the hooks this class overrides; asked once, when the component is
  // added. A class without a description answers all of them.
  virtual unsigned frame_hooks() const { return kAllFrameHooks; }

 private:
  friend class Object;
  friend class World;

  Object* object_ = nullptr;
  std::shared_ptr<Anchor> anchor_ = std::make_shared<Anchor>();
  bool enabled_ = true;
  bool awoken_ = false;
  bool live_ = false;  // on_enable ran and on_disable has not yet
  bool started_ = false;
  bool start_queued_ = false;
};

// Typed handle to a component: `ref_to(*this)` inside a component's own code.
template <class T>
Ref<T> ref_to(T& component) {
  return Ref<T>(&component, component.anchor());
}

}  // namespace zx
