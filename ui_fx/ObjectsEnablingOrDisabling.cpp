/*
 * Drives two opposite groups of objects from one flag: the enable group takes `forward`, the
 * disable group its inverse.
 */
#include "ui_fx/ObjectsEnablingOrDisabling.h"

void ObjectsEnablingOrDisabling::describe(zx::Describe<ObjectsEnablingOrDisabling>& d) {
  using O = ObjectsEnablingOrDisabling;
  d.field("EnableWithThis", &O::EnableWithThis)
      .field("DisableWithThis", &O::DisableWithThis)
      .field("EnableWithThisMultiple", &O::EnableWithThisMultiple)
      .field("DisableWithThisMultiple", &O::DisableWithThisMultiple)
      .field("NeedOnDisable", &O::NeedOnDisable);
}

void ObjectsEnablingOrDisabling::apply(bool forward) {
  if (EnableWithThis) EnableWithThis->set_active(forward);
  if (DisableWithThis) DisableWithThis->set_active(!forward);
  // Null entries are skipped, and so are those already in the wanted state, unlike the single
  // objects above.
  for (auto& o : EnableWithThisMultiple)
    if (o && o->active_self() != forward) o->set_active(forward);
  for (auto& o : DisableWithThisMultiple)
    if (o && o->active_self() == forward) o->set_active(!forward);
}
