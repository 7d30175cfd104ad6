/*
 * Gives a scene three small components whose fields and operations are registered by name through
 * their describe functions. Beacon toggles an object from a waiting routine, while Counter keeps a
 * tally and pushes its text into a linked Caption. The register function at the end adds the three
 * types to a registry.
 */
#include "app/demo_components.h"

#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/storage/profile_store.h"

namespace zx {

void Caption::describe(Describe<Caption>& d) {
  d.field("text", &Caption::text);
}

void Beacon::describe(Describe<Beacon>& d) {
  d.field("light", &Beacon::light)
      .field("interval", &Beacon::interval)
      .field("jitter", &Beacon::jitter)
      .field("blinking", &Beacon::blinking)
      .field("frames", &Beacon::frames)
      .field("blinks", &Beacon::blinks)
      .op("start_blinking", &Beacon::start_blinking)
      .op("stop_blinking", &Beacon::stop_blinking)
      .op("toggle", &Beacon::toggle)
      .op("flash", &Beacon::flash);
}

void Beacon::on_enable() {
  // Routines end when the object goes inactive; coming back resumes the blinking.
  if (blinking) start_blinking();
}

void Beacon::start_blinking() {
  blinking = true;
  // Ends a loop already running, so a second call restarts the wait instead of leaving two loops
  // toggling the light.
  stop_all_routines();
  start_routine(blink_loop());
}

void Beacon::stop_blinking() {
  blinking = false;
  stop_all_routines();
}

void Beacon::toggle() {
  if (!light) return;
  light->set_active(!light->active_self());
  ++blinks;
}

Routine Beacon::flash() {
  toggle();
  co_await wait_seconds(interval);
  toggle();
}

Routine Beacon::blink_loop() {
  while (blinking) {
    co_await wait_seconds(interval + world().random().range(0.f, jitter));
    // The flag may have been cleared during the wait, so it is read again before toggling.
    if (blinking) toggle();
  }
}

int Counter::total = 0;

void Counter::describe(Describe<Counter>& d) {
  d.field("count", &Counter::count)
      .field("goal", &Counter::goal)
      .field("label", &Counter::label)
      .field("profile_key", &Counter::profile_key)
      .field("display", &Counter::display)
      .static_field("total", &Counter::total)
      .op("add", &Counter::add)
      .op("reset", &Counter::reset)
      .op("save", &Counter::save);
}

void Counter::add(int amount) {
  // Taken before the addition so only the crossing logs: with goal 10, going from 8 to 11 logs,
  // and from 11 to 12 does not.
  const bool below = count < goal;
  count += amount;
  total += amount;
  refresh();
  if (goal > 0 && below && count >= goal)
    world().log().info(object().path() + " reached " + std::to_string(goal));
}

// The shared total keeps what this counter had added.
void Counter::reset() {
  count = 0;
  refresh();
}

void Counter::save() {
  if (ProfileStore* p = world().profile(); p && !profile_key.empty())
    p->set_int(profile_key, count);
}

void Counter::refresh() {
  label = "count: " + std::to_string(count);
  if (display) display->text = label;
}

void register_app_components(Registry& r) {
  r.add<Caption>();
  r.add<Beacon>();
  r.add<Counter>();
}

}  // namespace zx
