/*
 * Loads a scene in the background while update cycles the dots on the label. start_loading accepts
 * one request and starts the AsynchronousLoad routine, which fills the bar frame by frame and
 * holds the new scene back until it is nearly loaded and a short wait has passed. The loaded flag
 * links the two halves: once the routine sets it, the dots stop changing.
 */
#include "menus/loading_text.h"

#include "platform/core/world.h"
#include "platform/scene/scene_manager.h"

void loading_text::update() {
  // The label changes on every eighth frame only.
  if (++looper < 8) return;
  ++changer;
  looper = 0;
  if (loaded || !loading_string) return;
  static const char* const kDots[] = {" ...", " .", " .."};
  // changer has already been raised, so from 0 the first text is " .", followed by " .." and "
  // ...".
  loading_string->set_text(kDots[changer % 3]);
}

void loading_text::start_loading(std::string scene_name) {
  // One load at a time: a second request while one runs would race it.
  if (loading_) return;
  loading_ = true;
  start_routine(AsynchronousLoad(std::move(scene_name)));
}

void loading_text::start_loading_loaded() {
  // Loads the active scene again, which restarts it.
  start_loading(world().scenes().active_scene());
}

zx::Routine loading_text::AsynchronousLoad(std::string scene) {
  co_await zx::next_frame();
  auto op = world().scenes().load_async(scene);
  if (!op) {
    // Unknown scene (logged by the loader): stay where we are instead of waiting for ever.
    loading_ = false;
    object().set_active(false);
    co_return;
  }
  // Keeps the new scene from taking over before the bar has been shown full.
  op->allow_scene_activation = false;
  while (!op->is_done() && !loaded) {
    if (loading_bar) loading_bar->set_fill_amount(op->progress());
    if (op->progress() >= 0.9f) {
      // From a counter of 0, the bar rests at 0.98 for 15 frames; on the 16th it is filled and the
      // scene may take over.
      if (counter >= 15) {
        loaded = true;
        if (loading_bar) loading_bar->set_fill_amount(1.f);
        op->allow_scene_activation = true;
      } else {
        if (loading_bar) loading_bar->set_fill_amount(0.98f);
        ++counter;
      }
    }
    co_await zx::next_frame();
  }
}

void loading_text::describe(zx::Describe<loading_text>& d) {
  d.field("loading_string", &loading_text::loading_string)
      .field("loading_bar", &loading_text::loading_bar)
      .field("changer", &loading_text::changer)
      .field("looper", &loading_text::looper)
      .field("loaded", &loading_text::loaded)
      .field("counter", &loading_text::counter)
      .op("start_loading", &loading_text::start_loading)
      .op("start_loading_loaded", &loading_text::start_loading_loaded)
      .op("onlick_next_pressed", &loading_text::onlick_next_pressed);
}
