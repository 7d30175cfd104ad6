#include "menus/menus_registration.h"

#include "menus/fake_loading.h"
#include "menus/loading_text.h"
#include "menus/main_menu_1.h"
#include "menus/nec_selection.h"
#include "menus/preloadingscene.h"
#include "menus/store_selection.h"
#include "menus/tester.h"

void register_menus_components(zx::Registry& r) {
  r.add<preloadingscene>();
  r.add<fake_loading>();
  r.add<loading_text>();
  r.add<main_menu_1>();
  r.add<tester>();
  r.add<store_selection>();
  r.add<nec_selection>();
}
