/*
 * Logs the weapon values held in game_data once at the start, then draws its buttons in
 * late_update. The style is prepared in start and reused for all the buttons. One button activates
 * the weapon page inside the current scene, while the other two load a scene.
 */
#include "menus/test_weapon_selection.h"

#include <string>

#include "menus/shop.h"
#include "menus/weapon_selection.h"
#include "platform/core/world.h"
#include "platform/scene/scene_manager.h"
#include "state/game_data.h"

namespace {
constexpr const char* kWeaponScene = "weapon_selection";
constexpr const char* kTestScene = "test_weapon_selection";
}  // namespace

void test_weapon_selection::describe(zx::Describe<test_weapon_selection>& d) {
  d.field("weapon_sel_menu", &test_weapon_selection::weapon_sel_menu)
      .op("select_weapon_selection", &test_weapon_selection::select_weapon_selection);
}

void test_weapon_selection::start() {
  game_data& data = game_data::Instance(world());
  zx::Log& log = world().log();
  log.info("Weapon no = " + std::to_string(data.get_ist_weapon_no()));
  log.info("clip size = " + std::to_string(data.ist_clip_size));
  log.info("damage = " + std::to_string(data.ist_damage));
  log.info("zoom = " + std::to_string(data.zoom));
  style_.background = zx::Color{0.14f, 0.2f, 0.29f, 0.9f};
  style_.font_size = 14;
}

void test_weapon_selection::select_weapon_selection() {
  shop::set_active(weapon_sel_menu, true);
}

void test_weapon_selection::late_update() {
  // The flag is a static member of the page class, so no reference to a page is needed; while it
  // is set, nothing is drawn and no press is handled.
  if (weapon_selection::is_weapon_selection) return;
  zx::Gui* gui = world().service<zx::Gui>();
  if (!gui) return;
  // The call draws the button and also reports its press, so the action follows directly in the
  // same pass.
  if (gui->button({0.f, 0.f, 100.f, 100.f}, "select_weapon_selection", style_))
    select_weapon_selection();
  if (gui->button({0.f, 150.f, 100.f, 100.f}, "load_prev scene", style_))
    world().scenes().load(kWeaponScene);
  if (gui->button({0.f, 250.f, 100.f, 100.f}, "next scene", style_))
    world().scenes().load(kTestScene);
}
