/*
 * Forwards a component's requests to its object, its world and the world's scheduler. The pointer
 * to the object starts out null, so it must be set before these methods are used.
 */
#include "platform/core/component.h"

#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/scene/describe.h"

namespace zx {

Transform& Component::transform() const { return object_->transform(); }
World& Component::world() const { return object_->world(); }

// The flag changes before the world is told, so active_and_enabled() already gives the new answer
// while the world reacts. A destroyed component only changes its flag.
void Component::set_enabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (!destroyed()) world().component_enabled_changed(*this);
}

bool Component::active_and_enabled() const {
  return !destroyed() && enabled_ && object_->active_in_scene();
}

void Component::invoke(std::string_view operation, float seconds) {
  // The rate of -1 marks a call that does not repeat.
  world().invoke(*this, operation, seconds, -1.f);
}

void Component::invoke_repeating(std::string_view operation, float seconds, float rate) {
  world().invoke(*this, operation, seconds, rate);
}

void Component::cancel_invoke(std::string_view operation) { world().cancel_invoke(*this, operation); }
// An empty name stands for every operation.
void Component::cancel_invoke() { world().cancel_invoke(*this, {}); }
bool Component::is_invoking(std::string_view operation) const {
  return world().is_invoking(*this, operation);
}

RoutineId Component::start_routine(Routine routine) {
  // Only the object's state counts here, so a disabled component on an active object can still
  // start routines.
  if (destroyed() || !object_->active_in_scene()) {
    world().log().error("Routine of " + type().name + " on '" + object_->path() +
                        "' not started: the object is inactive");
    return {};
  }
  return world().scheduler().start(*this, std::move(routine));
}

void Component::stop_routine(RoutineId id) { world().scheduler().stop(id); }
void Component::stop_all_routines() { world().scheduler().stop_owner(*this); }

}  // namespace zx
