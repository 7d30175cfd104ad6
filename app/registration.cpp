/*
 * Gathers the component types of the platform layer and the game into one registry, and separately
 * puts class-wide game state back to its starting values. Registration passes a single registry
 * reference through each module's function, then adds two content checkers for animator graphs and
 * language tables. The session reset does not touch the registry: it assigns static fields and
 * clears instance handles directly, or calls a class's own reset_session. Registered types
 * therefore outlive a reset, and a second engine can use them without registering again.
 */
#include "app/registration.h"

#include "ads/AdManager.h"
#include "ads/Custom_Interstitial.h"
#include "ads/Get_Data_From_Server.h"
#include "ads/Share.h"
#include "ads/ads_registration.h"
#include "ads/house_interstitial.h"
#include "ads/links.h"
#include "ads/read_date_starter.h"
#include "app/demo_components.h"
#include "audio/audio_game_registration.h"
#include "battle/GameManager.h"
#include "battle/InGameGUI.h"
#include "battle/PlayerTimer.h"
#include "battle/battle_registration.h"
#include "enemies/AzuObjectPool.h"
#include "enemies/EnemyWaveSystem.h"
#include "enemies/enemies_registration.h"
#include "menus/Character_selection.h"
#include "menus/main_menu_1.h"
#include "menus/menus_registration.h"
#include "menus/mission_sel_locking.h"
#include "platform/anim/anim_registration.h"
#include "platform/anim/animator_graph.h"
#include "platform/audio/audio_registration.h"
#include "platform/input/input_registration.h"
#include "platform/nav/nav_registration.h"
#include "platform/physics/physics_registration.h"
#include "platform/render/render_registration.h"
#include "platform/scene/content_check.h"
#include "platform/scene/describe.h"
#include "platform/scene/object_switch.h"
#include "platform/ui/localization.h"
#include "platform/ui/ui_registration.h"
#include "player/CrossHairScale.h"
#include "player/FPSPlayer.h"
#include "player/SmoothMouseLook.h"
#include "player/WeaponEffects.h"
#include "player/player_registration.h"
#include "state/GameManager1.h"
#include "state/game_data.h"
#include "state/state_registration.h"
#include "ui_fx/infinite_object.h"
#include "ui_fx/ui_fx_registration.h"

namespace zx {

void register_all_components() {
  Registry& r = registry();
  register_scene_components(r);
  register_physics_components(r);
  register_nav_components(r);
  register_anim_components(r);
  register_audio_components(r);
  register_input_components(r);
  register_ui_components(r);
  register_render_components(r);
  register_state_components(r);
  register_battle_components(r);
  register_enemies_components(r);
  register_player_components(r);
  register_menus_components(r);
  register_ads_components(r);
  register_game_audio_components(r);
  register_ui_fx_components(r);
  register_app_components(r);
  // Animator graphs are checked by their own service's rules, file by file.
  add_content_checker("animators", [](const std::filesystem::path& dir, const std::string& label,
                                      const Json&, std::vector<ContentProblem>& out) {
    // check_animators reports on the whole folder at once, while this checker is asked about one
    // file at a time. Only problems whose file equals the label are passed on; with faults in two
    // files, each call adds its own file's, and neither is listed twice.
    for (ContentProblem& p : check_animators(dir))
      if (p.file == label) out.push_back(std::move(p));
  });
  // Texts a translation lacks are listed; the first language's text stands in for them.
  add_content_checker("languages", check_language_tables);
}

// The values written here repeat what the fields hold in a new process, so a changed starting
// value has to be changed here as well. A new static field that a battle alters needs its own
// line, or its last value carries over into the next engine.
void reset_game_session() {
  GameManager::reset_session();
  GameManager1::reset_session();
  InGameGUI::reset_session();
  PlayerTimer::reset_session();
  EnemyWaveSystem::instance.reset();
  FPSPlayer::instance.reset();
  AzuObjectPool::instance.reset();
  WeaponEffects::instance.reset();
  CrossHairScale::instance.reset();
  infinite_object::objCreated = false;
  house_interstitial::custom_ins_started = false;
  game_data::mInstance.reset();
  Character_selection::instance.reset();
  SmoothMouseLook::sensitivityAmt = 2.f;
  main_menu_1::instance.reset();
  main_menu_1::mission_no = 0;
  mission_sel_locking::levels_in_mission = 510;
  links::reset_session();
  AdManager::reset_session();
  Get_Data_From_Server::reset_session();
  Custom_Interstitial::reset_session();
  Share::reset_session();
  read_date_starter::dev_release = false;
}

}  // namespace zx
