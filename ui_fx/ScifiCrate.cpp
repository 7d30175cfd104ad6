/*
 * Activates every object set in `objs`, passing over null entries.
 */
#include "ui_fx/ScifiCrate.h"

void ScifiCrate::describe(zx::Describe<ScifiCrate>& d) {
  d.field("objs", &ScifiCrate::objs).op("OnThem", &ScifiCrate::OnThem);
}

void ScifiCrate::OnThem() {
  for (auto& o : objs)
    if (o) o->set_active(true);
}
