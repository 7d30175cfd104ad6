/*
 * Lets a single copy live, by a static flag that awake sets and never clears.
 */
#include "ui_fx/infinite_object.h"

#include "platform/core/world.h"

void infinite_object::describe(zx::Describe<infinite_object>&) {}

void infinite_object::awake() {
  if (objCreated) {
    world().destroy(object());
    return;
  }
  world().make_persistent(object());
  objCreated = true;
}
