#include "menus/main_menu_1.h"

#include <string>

#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/storage/profile_store.h"
#include "state/GameManager1.h"
#include "state/battle_session.h"
#include "state/profile_keys.h"

int main_menu_1::mission_no = 0;
zx::Ref<main_menu_1> main_menu_1::instance;

namespace {
constexpr int kLevelSelectionBanner = 0;
constexpr const char* kBattleScene = "1";
}  // namespace

void main_menu_1::describe(zx::Describe<main_menu_1>& d) {
  d.static_field("mission_no", &mission_no)
      .static_field("instance", &instance)
      .field("main_menu_panel", &main_menu_1::main_menu_panel)
      .field("level_selection_panel", &main_menu_1::level_selection_panel)
      .field("level_no", &main_menu_1::level_no)
      .field("levels_unlocked", &main_menu_1::levels_unlocked)
      .field("ads_obj", &main_menu_1::ads_obj)
      .field("loading_panel", &main_menu_1::loading_panel)
      .op("play_btn_presssed", &main_menu_1::play_btn_presssed)
      .op("BackOfModeSelection", &main_menu_1::BackOfModeSelection)
      .op("ModeSelected", &main_menu_1::ModeSelected)
      .op("Survival_Mode", &main_menu_1::Survival_Mode)
      .op("level_btn_pressed", &main_menu_1::level_btn_pressed)
      .op("LockButtonPressed", &main_menu_1::LockButtonPressed)
      .op("back_of_level_selection_pressed", &main_menu_1::back_of_level_selection_pressed)
      .op("Show_Banner", &main_menu_1::Show_Banner)
      .op("Hide_Banner", &main_menu_1::Hide_Banner);
}

void main_menu_1::start() {
  if (zx::ProfileStore* p = world().profile()) {
    if (!p->has_key(keys::kLevelsUnlocked)) p->set_int(keys::kLevelsUnlocked, 1);
    levels_unlocked = p->get_int(keys::kLevelsUnlocked, 1);
  }
  if (zx::Object* ads = world().find_with_tag("ads_obj")) ads_obj = ads->ref();
  level_no = battle_session().level_no;
  // Back from the results' next button: straight to the level choice.
  if (battle_session().make_weapon_selection) {
    battle_session().make_weapon_selection = false;
    set_panel(main_menu_panel, false);
    set_panel(level_selection_panel, true);
    Show_Banner(kLevelSelectionBanner);
  }
}

void main_menu_1::set_panel(const zx::Ref<zx::Object>& panel, bool on) {
  if (panel) panel->set_active(on);
}

void main_menu_1::sound(const char* message) {
  if (zx::Camera* cam = zx::Camera::main(world())) cam->object().send_message(message);
}

void main_menu_1::Show_Banner(int Pr_BannerType) {
  if (ads_obj) ads_obj->send_message("ShowBanner", Pr_BannerType);
}

void main_menu_1::Hide_Banner() {
  if (ads_obj) ads_obj->send_message("HideBanner");
}

void main_menu_1::play_btn_presssed() {
  set_panel(main_menu_panel, false);
  set_panel(level_selection_panel, true);
  Show_Banner(kLevelSelectionBanner);
  sound("Click");
}

void main_menu_1::BackOfModeSelection() {
  set_panel(level_selection_panel, false);
  set_panel(main_menu_panel, true);
  Hide_Banner();
  sound("Click");
}

void main_menu_1::back_of_level_selection_pressed() {
  set_panel(level_selection_panel, false);
  set_panel(main_menu_panel, true);
  Hide_Banner();
  sound("play_back_sound");
}

void main_menu_1::LockButtonPressed() {
  sound("LockButton");
}

// Every battle button says which mode it starts: a stored survival flag from the last
// battle must not turn a campaign or a deathmatch into survival.
void main_menu_1::start_battle(bool survival) {
  if (zx::ProfileStore* p = world().profile()) p->set_int(keys::kSurvivalMode, survival ? 1 : 0);
  set_panel(level_selection_panel, false);
  set_panel(loading_panel, true);
  if (loading_panel) loading_panel->send_message("start_loading", std::string(kBattleScene));
  sound("Click");
}

void main_menu_1::ModeSelected(int ModeNum) {
  battle_session().ModeNum = ModeNum;
  if (ModeNum == 0) {
    if (const zx::ProfileStore* p = world().profile())
      levels_unlocked = p->get_int(keys::kLevelsUnlocked, levels_unlocked);
    battle_session().level_no = level_no = levels_unlocked;
  }
  start_battle(false);
}

void main_menu_1::Survival_Mode() {
  battle_session().ModeNum = 0;
  start_battle(true);
}

void main_menu_1::level_btn_pressed(int level_no_pressed) {
  battle_session().ModeNum = 0;
  battle_session().level_no = level_no = level_no_pressed;
  start_battle(false);
}
