#include "menus/GiftPanelController.h"

#include "menus/shop.h"
#include "platform/anim/animator.h"

void GiftPanelController::describe(zx::Describe<GiftPanelController>& d) {
  d.field("Crate", &GiftPanelController::Crate)
      .field("time", &GiftPanelController::time)
      .op("OpenCrate", &GiftPanelController::OpenCrate);
}

// Every showing starts shut: the panel's own animation runs and the crate's waits, as they
// were handed over when the last gift opened.
void GiftPanelController::on_enable() {
  if (zx::Animator* own = object().get_component<zx::Animator>()) own->set_enabled(true);
  if (Crate)
    if (zx::Animator* crate = Crate->get_component<zx::Animator>()) crate->set_enabled(false);
  shop::set_active(Crate, true);
  invoke("OpenCrate", time);
}

// The panel's own animation hands over to the crate's, which opens it.
void GiftPanelController::OpenCrate() {
  if (zx::Animator* own = object().get_component<zx::Animator>()) own->set_enabled(false);
  if (Crate)
    if (zx::Animator* crate = Crate->get_component<zx::Animator>()) crate->set_enabled(true);
}
