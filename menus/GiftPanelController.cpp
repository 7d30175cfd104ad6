#include "menus/GiftPanelController.h"

#include "menus/shop.h"
#include "platform/anim/animator.h"

void GiftPanelController::describe(zx::Describe<GiftPanelController>& d) {
  d.field("Crate", &GiftPanelController::Crate)
      .field("time", &GiftPanelController::time)
      .op("OpenCrate", &GiftPanelController::OpenCrate);
}

void GiftPanelController::on_enable() {
  shop::set_active(Crate, true);
  invoke("OpenCrate", time);
}

// The panel's own animation hands over to the crate's, which opens it.
void GiftPanelController::OpenCrate() {
  if (zx::Animator* own = object().get_component<zx::Animator>()) own->set_enabled(false);
  if (Crate)
    if (zx::Animator* crate = Crate->get_component<zx::Animator>()) crate->set_enabled(true);
}
