/*
 * Adds the menu scene's component types to the registry the caller passes in. Each type gets one
 * add call, with its header included above because the call needs the complete class. The economy
 * check stands apart: it goes in last, through its own function and without the registry. The code
 * keeps no state between calls.
 */
#include "menus/menus_registration.h"

#include "menus/Character.h"
#include "menus/Character_selection.h"
#include "menus/GiftPanelController.h"
#include "menus/LevelSelectionScroll.h"
#include "menus/LevelUnlockedHandler.h"
#include "menus/ScrollRectSnap_CS.h"
#include "menus/ScrollRectSnap_vertical.h"
#include "menus/StorePanels.h"
#include "menus/bar_fill.h"
#include "menus/economy_check.h"
#include "menus/equip_character_buttons.h"
#include "menus/equip_weapon_buttons.h"
#include "menus/fake_loading.h"
#include "menus/guns.h"
#include "menus/inventory.h"
#include "menus/levelSelection_Scroll.h"
#include "menus/level_next_controller.h"
#include "menus/level_selection_locking.h"
#include "menus/loading_text.h"
#include "menus/main_menu_1.h"
#include "menus/mission_sel_locking.h"
#include "menus/nec_selection.h"
#include "menus/preloadingscene.h"
#include "menus/purchase_meta.h"
#include "menus/reward_coins.h"
#include "menus/store.h"
#include "menus/store1.h"
#include "menus/store_selection.h"
#include "menus/test_weapon_selection.h"
#include "menus/tester.h"
#include "menus/weapon_selection.h"
#include "menus/weapons_upgrade.h"

// There is no guard against a second call: it would repeat every add on the registry it is given.
void register_menus_components(zx::Registry& r) {
  r.add<preloadingscene>();
  r.add<fake_loading>();
  r.add<loading_text>();
  r.add<main_menu_1>();
  r.add<LevelUnlockedHandler>();
  r.add<level_next_controller>();
  r.add<mission_sel_locking>();
  r.add<level_selection_locking>();
  // This type and the one on the next line are different classes with separate headers, though
  // their names differ only in a capital and an underscore. Neither line is a duplicate.
  r.add<LevelSelectionScroll>();
  r.add<levelSelection_Scroll>();
  r.add<ScrollRectSnap_CS>();
  r.add<ScrollRectSnap_vertical>();
  r.add<tester>();
  r.add<store_selection>();
  r.add<nec_selection>();
  r.add<weapon_selection>();
  r.add<Character_selection>();
  r.add<guns>();
  r.add<Character>();
  r.add<equip_weapon_buttons>();
  r.add<equip_character_buttons>();
  r.add<weapons_upgrade>();
  r.add<bar_fill>();
  r.add<inventory>();
  r.add<purchase_meta>();
  r.add<StorePanels>();
  r.add<reward_coins>();
  r.add<GiftPanelController>();
  r.add<store>();
  r.add<store1>();
  r.add<test_weapon_selection>();
  // It takes no argument, so nothing here hands it `r`.
  register_economy_check();
}
