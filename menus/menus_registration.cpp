#include "menus/menus_registration.h"

#include "menus/LevelSelectionScroll.h"
#include "menus/LevelUnlockedHandler.h"
#include "menus/ScrollRectSnap_CS.h"
#include "menus/ScrollRectSnap_vertical.h"
#include "menus/fake_loading.h"
#include "menus/levelSelection_Scroll.h"
#include "menus/level_next_controller.h"
#include "menus/level_selection_locking.h"
#include "menus/loading_text.h"
#include "menus/main_menu_1.h"
#include "menus/mission_sel_locking.h"
#include "menus/nec_selection.h"
#include "menus/preloadingscene.h"
#include "menus/store_selection.h"
#include "menus/tester.h"

void register_menus_components(zx::Registry& r) {
  r.add<preloadingscene>();
  r.add<fake_loading>();
  r.add<loading_text>();
  r.add<main_menu_1>();
  r.add<LevelUnlockedHandler>();
  r.add<level_next_controller>();
  r.add<mission_sel_locking>();
  r.add<level_selection_locking>();
  r.add<LevelSelectionScroll>();
  r.add<levelSelection_Scroll>();
  r.add<ScrollRectSnap_CS>();
  r.add<ScrollRectSnap_vertical>();
  r.add<tester>();
  r.add<store_selection>();
  r.add<nec_selection>();
}
