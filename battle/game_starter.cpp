/*
 * Sets up a battle while time is stopped, starts it on request and deals with deaths on the
 * player's side. awake() and on_enable() create the robot, pick an environment and place the
 * fighters; start() handles the opening ads and switches the player off until start_the_game().
 * Afterwards RespawPlayer() and CompanionDiedTdm() add to the same player_killed count, which
 * loses a team deathmatch when it reaches EnemiesTdm.
 */
#include "battle/game_starter.h"

#include "ads/AdManager.h"

#include <algorithm>
#include <string>

#include "battle/GameManager.h"
#include "battle/InGameGUI.h"
#include "battle/PlayerTimer.h"
#include "enemies/CharacterDamage.h"
#include "enemies/EnemyWaveSystem.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/scene/scene_manager.h"
#include "platform/storage/profile_store.h"
#include "player/FPSPlayer.h"
#include "player/PlayerCharacter.h"
#include "player/PlayerWeapons.h"
#include "player/SmoothMouseLook.h"
#include "state/battle_mode.h"
#include "state/battle_session.h"
#include "state/profile_keys.h"

namespace {

constexpr int kLevelLoadBanner = 1;
constexpr int kLevelStartInterstitial = 2;
// In team deathmatch the two delays add up: the player is back 2 seconds after dying and the
// canvas 3 seconds later, 5 in all.
constexpr float kRespawnDelay = 2.f;
constexpr float kCanvasBackDelay = 3.f;

void set_active(const zx::Ref<zx::Object>& o, bool on) {
  if (o) o->set_active(on);
}

void set_all_active(const std::vector<zx::Ref<zx::Object>>& list, bool on) {
  for (const auto& o : list) set_active(o, on);
}

bool team_deathmatch(const zx::World& world) {
  return battle_mode(world) == BattleMode::TeamDeathmatch;
}

}  // namespace

void game_starter::describe(zx::Describe<game_starter>& d) {
  d.field("SpawningPoints", &game_starter::SpawningPoints)
      .field("SniperSpawningPoints", &game_starter::SniperSpawningPoints)
      .field("SpawningPointsPlayersTdm", &game_starter::SpawningPointsPlayersTdm)
      .field("SpawningPointsEnemyTdm", &game_starter::SpawningPointsEnemyTdm)
      .field("SpawningPointsSniperEnemyTdm", &game_starter::SpawningPointsSniperEnemyTdm)
      .field("ExploisionBarrelSpawningPoints", &game_starter::ExploisionBarrelSpawningPoints)
      .field("SnipersAllowed", &game_starter::SnipersAllowed)
      .field("ZoomTut", &game_starter::ZoomTut)
      .field("LevelStartVocals", &game_starter::LevelStartVocals)
      .field("ThirPersonCharacters", &game_starter::ThirPersonCharacters)
      .field("LoadOutPanel", &game_starter::LoadOutPanel)
      .field("PlayerSpawnedPoint", &game_starter::PlayerSpawnedPoint)
      .field("WaveSystem", &game_starter::WaveSystem)
      .field("once_called", &game_starter::once_called)
      .field("start_panel", &game_starter::start_panel)
      .field("Player", &game_starter::Player)
      .field("PlayersTdm", &game_starter::PlayersTdm)
      .field("ingameguiScript", &game_starter::ingameguiScript)
      .field("ads_obj", &game_starter::ads_obj)
      .field("OnTdmMode", &game_starter::OnTdmMode)
      .field("OffOnTdmMode", &game_starter::OffOnTdmMode)
      .field("HudNavigationCanvas", &game_starter::HudNavigationCanvas)
      .field("FireButton", &game_starter::FireButton)
      .field("JoyStick", &game_starter::JoyStick)
      .field("WeaponSwitchButton", &game_starter::WeaponSwitchButton)
      .field("PauseButton", &game_starter::PauseButton)
      .field("ZoomButton", &game_starter::ZoomButton)
      .field("JumpButton", &game_starter::JumpButton)
      .field("CrouchButton", &game_starter::CrouchButton)
      .field("TutorialMian", &game_starter::TutorialMian)
      .field("FpsPlayer", &game_starter::FpsPlayer)
      .field("Environments", &game_starter::Environments)
      .field("EnvironmentsSPawningpoints", &game_starter::EnvironmentsSPawningpoints)
      .op("start_the_game", &game_starter::start_the_game)
      .op("WeaponSitched", &game_starter::WeaponSitched)
      .op("RespawPlayer", &game_starter::RespawPlayer)
      .op("OnCanvas", &game_starter::OnCanvas)
      .op("CompanionDiedTdm", &game_starter::CompanionDiedTdm)
      .op("Show_Banner", &game_starter::Show_Banner)
      .op("Hide_Banner", &game_starter::Hide_Banner)
      .op("show_ad_with_date_checker", &game_starter::show_ad_with_date_checker)
      .op("show_ad_without_date_checker", &game_starter::show_ad_without_date_checker);
}

// The linked HUD is preferred over the global instance. Both may be absent, so callers check for
// null.
InGameGUI* game_starter::hud() const {
  return ingameguiScript ? ingameguiScript.get() : InGameGUI::instance.get();
}

void game_starter::awake() {
  create_robot();
  if (InGameGUI* gui = hud()) set_active(gui->GamePlayCanvas, false);
  if (start_panel && !start_panel->active_self()) start_panel->set_active(true);
  // Time stands still until start_the_game() sets the scale to 1.
  world().time().set_time_scale(0.f);
}

// The Profile value indexes the robot list, so it is range-checked: an old or edited profile
// must not pick a model that this scene does not have.
void game_starter::create_robot() {
  if (ThirPersonCharacters.empty()) return;
  zx::ProfileStore* profile = world().profile();
  // The default is the second robot in the list, and it is written to a profile that has no choice
  // yet.
  int index = 1;
  if (profile && profile->has_key(keys::kThirdPersonCharacters)) {
    index = profile->get_int(keys::kThirdPersonCharacters, 1);
  } else if (profile) {
    profile->set_int(keys::kThirdPersonCharacters, 1);
  }
  const int last = static_cast<int>(ThirPersonCharacters.size()) - 1;
  // With 4 robots last is 3, so a stored 7 becomes 3 and a stored -2 becomes 0. In a scene with
  // one robot even the default 1 is brought down to 0.
  if (index < 0 || index > last) {
    world().log().once(zx::LogLevel::Warning, "ThirPersonCharacters " + std::to_string(index) +
                                                  " is not a robot of this scene; using " +
                                                  std::to_string(std::clamp(index, 0, last)));
    index = std::clamp(index, 0, last);
  }
  const zx::TemplateRef& tpl = ThirPersonCharacters[static_cast<size_t>(index)];
  if (tpl.empty() || !world().has_scenes()) return;
  // The model is the player's body: it walks, turns and aims with the player.
  zx::Transform* body = nullptr;
  if (FpsPlayer) {
    const auto* character = FpsPlayer->get_component<PlayerCharacter>();
    // The animator's transform is preferred, so the model hangs under the part that is animated;
    // the player object serves when there is no animator. Without FpsPlayer the parent stays null.
    body = character && character->animator ? &character->animator->transform()
                                            : &FpsPlayer->transform();
  }
  world().scenes().instantiate(tpl, body);
}

void game_starter::on_enable() {
  if (zx::ProfileStore* profile = world().profile()) {
    profile->set_int(keys::kTutFirstLevel, 1);
    profile->set_int(keys::kTutSecondLevel, 1);
  }
  // Must come before place_player(), which picks from the spawning lists that this call replaces.
  choose_environment();
  place_player();
  world().time().set_time_scale(0.f);
}

void game_starter::choose_environment() {
  if (Environments.empty()) return;
  // The result is used as an index without a check, so range() has to leave out its upper bound:
  // with 3 environments only 0, 1 and 2 are valid.
  const int a = world().random().range(0, static_cast<int>(Environments.size()));
  chosen_environment_ = a;
  set_active(Environments[static_cast<size_t>(a)], true);
  // The others never come on in this battle: gone, they cost nothing in the world's searches.
  for (size_t i = 0; i < Environments.size(); ++i)
    if (static_cast<int>(i) != a && Environments[i]) world().destroy(*Environments[i]);
  // The two lists are matched by index. If this environment has no entry, the spawning points
  // already set on the component stay in use.
  if (static_cast<size_t>(a) >= EnvironmentsSPawningpoints.size()) {
    world().log().once(zx::LogLevel::Warning,
                       "environment " + std::to_string(a) + " has no spawning points");
    return;
  }
  const Env& env = EnvironmentsSPawningpoints[static_cast<size_t>(a)];
  // Every list is replaced, even by an empty one, so points belonging to a destroyed environment
  // are not kept.
  SpawningPoints = env.SpawiningPoints;
  SniperSpawningPoints = env.SniperSpawningPoints;
  SpawningPointsPlayersTdm = env.SpawiningPointsPlayerTdm;
  SpawningPointsEnemyTdm = env.SpawningPointsEnemyTdm;
  SpawningPointsSniperEnemyTdm = env.SpawningPointsSniperEnemyTdm;
  ExploisionBarrelSpawningPoints = env.ExploisionBarrelSpawningPoints;
  SnipersAllowed = env.ifScniperAllowed;
}

void game_starter::place_player() {
  if (team_deathmatch(world())) {
    // In team deathmatch point 0 belongs to the player and points 1 to 3 to companions. With only
    // 3 points in the list, two companions appear.
    if (!SpawningPointsPlayersTdm.empty() && SpawningPointsPlayersTdm[0] && Player) {
      const zx::Transform& p = SpawningPointsPlayersTdm[0]->transform();
      Player->transform().set_position_and_rotation(p.position(), p.rotation());
    }
    PlayerSpawnedPoint = 0;
    for (size_t i = 1; i <= 3 && i < SpawningPointsPlayersTdm.size(); ++i)
      if (SpawningPointsPlayersTdm[i]) spawn_companion(*SpawningPointsPlayersTdm[i]);
    // Switched on only after it has been moved, so the player does not appear at the old place
    // first.
    set_active(Player, true);
    if (WaveSystem) WaveSystem->SpawnEnemyNewTdm();
    return;
  }
  zx::Ref<zx::Object> point;
  if (!SpawningPoints.empty()) {
    const int a = world().random().range(0, static_cast<int>(SpawningPoints.size()));
    point = SpawningPoints[static_cast<size_t>(a)];
    PlayerSpawnedPoint = a;
    if (point && Player) {
      const zx::Transform& p = point->transform();
      Player->transform().set_position_and_rotation(p.position(), p.rotation());
    }
  }
  set_active(Player, true);
  // Enemies are spawned relative to the chosen point, so without a point this call is skipped.
  if (WaveSystem && point) WaveSystem->CheckDistanceAndSpawnEnemyNew(point);
}

void game_starter::spawn_companion(const zx::Object& point) {
  if (PlayersTdm.empty() || !world().has_scenes()) return;
  zx::Object* companion = world().scenes().instantiate(PlayersTdm, point.transform().position(),
                                                       point.transform().rotation());
  // Its death reaches CompanionDiedTdm through the spawner it reports to.
  if (companion && WaveSystem)
    if (auto* health = companion->get_component<CharacterDamage>())
      health->WaveSystemScript = WaveSystem;
}

void game_starter::start() {
  // The tagged object replaces any linked one, and this has to happen before the banner and
  // interstitial calls, which do nothing while ads_obj is empty.
  if (zx::Object* ads = world().find_with_tag("ads_obj")) ads_obj = ads->ref();
  Show_Banner(kLevelLoadBanner);
  // The first level opens without an interstitial.
  if (battle_session().level_no > 1) show_ad_with_date_checker(kLevelStartInterstitial);
  set_active(FpsPlayer, false);
}

void game_starter::start_the_game() {
  // Runs once per component. A second call in survival would stop time again and bring the
  // objectives back.
  if (once_called) return;
  InGameGUI* gui = hud();
  if (gui) {
    set_active(gui->GamePlayCanvas, true);
    set_active(gui->Radar, true);
  }
  Hide_Banner();
  once_called = true;

  const bool survival = battle_mode(world()) == BattleMode::Survival;
  if (survival) {
    // Survival opens on the objectives panel with time still stopped; the other modes start
    // running at once.
    world().time().set_time_scale(0.f);
    if (gui) set_active(gui->MissionObjectives_Panel, true);
  } else {
    world().time().set_time_scale(1.f);
  }
  // The timers get their state before FpsPlayer is switched on below.
  set_timer_enabled(survival);

  set_active(start_panel, false);
  set_active(FpsPlayer, true);
  // The main camera rides on the player object, so the sounds go out once it is on again.
  if (!survival && battle_session().level_no == 1) send_to_main_camera("FirstLevelSound");
  if (!LevelStartVocals.empty()) {
    // Uses a different generator from the spawn choices, so picking a voice line does not draw
    // from theirs.
    const int i = world().cosmetic_random().range(0, static_cast<int>(LevelStartVocals.size()));
    send_to_main_camera("PlayAnyClip", LevelStartVocals[static_cast<size_t>(i)]);
  }

  // Attack permission comes first; only in team deathmatch are the enemies also sent after the
  // player.
  if (WaveSystem) WaveSystem->MakeEneiesAllowAttack();
  const bool tdm = team_deathmatch(world());
  if (tdm && WaveSystem) WaveSystem->StartAllEnemiesHuntPlayer();
  set_active(HudNavigationCanvas, true);
  set_active(LoadOutPanel, tdm);
  // The two lists are opposites: one is shown in team deathmatch, the other in the remaining
  // modes.
  set_all_active(OnTdmMode, tdm);
  set_all_active(OffOnTdmMode, !tdm);
}

void game_starter::set_timer_enabled(bool on) const {
  GameManager* gm = GameManager::instance.get();
  // The manager's player is preferred, with the global instance as fallback. Every PlayerTimer on
  // that object is switched, not just the first.
  FPSPlayer* player = gm && gm->MyPlayer ? gm->MyPlayer.get() : FPSPlayer::instance.get();
  if (!player) return;
  for (PlayerTimer* timer : player->object().get_components<PlayerTimer>()) timer->set_enabled(on);
}

void game_starter::send_to_main_camera(std::string_view message, const zx::Arg& arg) const {
  zx::Object* cam = nullptr;
  if (zx::Camera* main = zx::Camera::main(world())) cam = &main->object();
  // The tag search is a second chance when no main camera is reported; if that fails too, the
  // message is dropped.
  if (!cam) cam = world().find_with_tag("MainCamera");
  if (cam) cam->send_message(message, arg);
}

void game_starter::WeaponSitched() {
  // Brings back the full set of controls in one go and closes the tutorial. Controls that are not
  // linked are skipped.
  for (const auto* o : {&FireButton, &JoyStick, &WeaponSwitchButton, &PauseButton, &ZoomButton,
                        &JumpButton, &CrouchButton})
    set_active(*o, true);
  set_active(TutorialMian, false);
}

void game_starter::play_side_death_sound() const {
  if (WaveSystem && WaveSystem->VocalAudio && !WaveSystem->DeadSound.empty())
    WaveSystem->VocalAudio->play_one_shot(WaveSystem->DeadSound);
}

void game_starter::refresh_death_counts() const {
  if (InGameGUI* gui = hud()) gui->UpdateDeathCounts();
}

void game_starter::lose_battle() const {
  // Enemies are stopped before the result is announced. The HUD is told directly only when there
  // is no GameManager to do it.
  if (WaveSystem) WaveSystem->StopAllEnemies();
  if (GameManager* gm = GameManager::instance.get()) {
    gm->end_battle(false);
    gm->game_lost_called();
  } else if (InGameGUI* gui = hud()) {
    gui->game_is_ended(false);
  }
}

void game_starter::set_player_canvas(bool on) const {
  if (GameManager* gm = GameManager::instance.get()) set_active(gm->PlayerCanvas, on);
}

// Counts the death at once, then brings the player back after a pause. The work is split by the
// wait: what comes before it can lose the battle, and what follows must allow for a battle that
// ended meanwhile.
zx::Routine game_starter::RespawPlayer() {
  battle_session().player_killed += 1;
  const bool tdm = team_deathmatch(world());
  if (tdm) {
    play_side_death_sound();
    // The count includes companions. With EnemiesTdm at 10, the tenth loss ends the battle here
    // and nobody respawns.
    if (battle_session().player_killed >= battle_session().EnemiesTdm) {
      lose_battle();
      co_return;
    }
    refresh_death_counts();
  }

  co_await zx::wait_seconds(kRespawnDelay);
  // The battle may have been won or lost during the wait; the player must not be revived onto the
  // results.
  if (GameManager::battle_ended()) co_return;

  // The mode read before the wait still applies here. Any point may be drawn, including the one
  // where the player died.
  const auto& points = tdm ? SpawningPointsPlayersTdm : SpawningPoints;
  if (!points.empty()) {
    const int a = world().random().range(0, static_cast<int>(points.size()));
    if (points[static_cast<size_t>(a)] && Player)
      Player->transform().set_position(points[static_cast<size_t>(a)]->transform().position());
    PlayerSpawnedPoint = a;
  }
  FPSPlayer* player = nullptr;
  if (FpsPlayer) {
    // Moving Player leaves the local position of FpsPlayer as it was, so any drift is removed by
    // restoring the fixed offset.
    FpsPlayer->transform().set_local_position(kFpsPlayerOffset);
    player = FpsPlayer->get_component<FPSPlayer>();
  }
  if (player) {
    // The player is restarted first; the mouse look and weapons found beneath it are then brought
    // back. The search takes the flag true for both.
    player->CallStart();
    if (auto* look = player->object().get_component_in_children<SmoothMouseLook>(true))
      look->set_enabled(true);
    if (auto* weapons = player->object().get_component_in_children<PlayerWeapons>(true))
      weapons->StartSetup();
  }
  // Reached only when the respawn goes through; both early exits above skip it.
  if (GameManager* gm = GameManager::instance.get()) gm->death_handled();

  // Outside team deathmatch the canvas returns at once and enemies may attack again. In team
  // deathmatch the loadout panel is shown first.
  if (!tdm) {
    if (WaveSystem) WaveSystem->MakeEneiesAllowAttack();
    set_player_canvas(true);
    co_return;
  }
  // Hidden here and shown again by OnCanvas().
  if (player) set_active(player->crosshairUiObj, false);
  // The string is the op name given in describe(), so renaming one means renaming the other.
  invoke("OnCanvas", kCanvasBackDelay);
  set_active(LoadOutPanel, true);
}

void game_starter::OnCanvas() {
  set_player_canvas(true);
  // Looked up again because seconds have passed since RespawPlayer() held it.
  FPSPlayer* player = FpsPlayer ? FpsPlayer->get_component<FPSPlayer>() : nullptr;
  if (player) set_active(player->crosshairUiObj, true);
}

// Replaces a fallen companion immediately, without the player's delay, as long as losses stay
// below the limit. With EnemiesTdm at 10, the ninth loss still brings a new companion and the
// tenth loses the battle.
void game_starter::CompanionDiedTdm() {
  battle_session().player_killed += 1;
  refresh_death_counts();
  play_side_death_sound();
  if (battle_session().player_killed < battle_session().EnemiesTdm) {
    // A companion lost after the end must not bring a new one onto the results screen.
    if (GameManager::battle_ended() || SpawningPointsPlayersTdm.empty()) return;
    // Any point may be drawn, including point 0, where the player began.
    const int i = world().random().range(0, static_cast<int>(SpawningPointsPlayersTdm.size()));
    if (const auto& p = SpawningPointsPlayersTdm[static_cast<size_t>(i)]) spawn_companion(*p);
    return;
  }
  world().log().info("  ----------------   LevelFailed   --------------------");
  lose_battle();
}

void game_starter::Show_Banner(int Pr_BannerType) {
  // Banners go by message name, so this code needs no particular component on the ad object.
  // Interstitials below call AdManager directly and are skipped if it is not there.
  if (ads_obj) ads_obj->send_message("ShowBanner", Pr_BannerType);
}

void game_starter::Hide_Banner() {
  if (ads_obj) ads_obj->send_message("HideBanner");
}

void game_starter::show_ad_with_date_checker(int Pr_InitType) {
  if (ads_obj)
    if (auto* ads = ads_obj->get_component<AdManager>()) ads->ShowInterstitial(Pr_InitType, true);
}

// Differs from show_ad_with_date_checker() only in the flag passed on.
void game_starter::show_ad_without_date_checker(int Pr_InitType) {
  if (ads_obj)
    if (auto* ads = ads_obj->get_component<AdManager>()) ads->ShowInterstitial(Pr_InitType, false);
}
