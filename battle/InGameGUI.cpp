/*
 * Drives the battle HUD: counters, item buttons, pause, automatic fire, and the results with their
 * pay-out. Buttons and other objects reach it through the operations named in describe(), and it
 * answers by showing panels and sending messages to the store, ads, loading and camera objects.
 * game_is_ended() accepts one end per battle and starts payout_routine(), which works out the
 * coins, stores them on a win and picks the results, scoreboard or defeat page. The reward and
 * share buttons then build on total_coins, so they depend on that routine having run. Mode is 0
 * while playing, 1 while paused and 2 after the end.
 */
#include "battle/InGameGUI.h"

#include "ads/AdManager.h"

#include <algorithm>
#include <string_view>

#include "battle/GameManager.h"
#include "battle/game_starter.h"
#include "enemies/AI.h"
#include "enemies/EnemyWaveSystem.h"
#include "enemies/NPCAttack.h"
#include "platform/core/world.h"
#include "platform/render/render.h"
#include "platform/scene/scene_manager.h"
#include "platform/services/share_bridge.h"
#include "platform/storage/profile_store.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "player/FPSPlayer.h"
#include "state/GameManager1.h"
#include "state/battle_mode.h"
#include "state/battle_session.h"
#include "state/profile_keys.h"
#include "state/show_values.h"

zx::Ref<InGameGUI> InGameGUI::instance;
int InGameGUI::ads_counter = 0;

namespace {

// Banner and interstitial kinds of the ad manager.
constexpr int kPauseBanner = 2;
constexpr int kLevelEndBanner = 3;
constexpr int kSimpleBanner = 4;
constexpr int kPauseInterstitial = 3;
constexpr int kLevelEndInterstitial = 4;

constexpr float kTdmScoreboardDelay = 2.75f;
constexpr float kDefeatPageDelay = 2.f;
constexpr float kHeadShotShown = 3.f;
constexpr int kShareBonus = 100;

// Components of later parts, known by their type names so that a battle without them plays
// on: the aim assist, the rate-or-more-games button and the share bridge (the first one).
constexpr const char* kAimAssist = "MakeCrossHairRed";
constexpr const char* kRateButton = "rate_us_check";
constexpr const char* kShare = "Share";

// Does nothing for an unassigned object, so a HUD may leave out panels without each caller testing
// for them.
void show(const zx::Ref<zx::Object>& o, bool on) {
  if (o) o->set_active(on);
}

void write(const zx::Ref<zx::Text>& t, const std::string& s) {
  if (t) t->set_text(s);
}

void write(const zx::Ref<zx::Text>& t, int v) {
  write(t, std::to_string(v));
}

// Writes a value into a described field from code. Used for components of later parts that
// this HUD only knows by their field names (aim assist, store page), so it compiles and runs
// without them.
class CodeReader : public zx::FieldReader {
 public:
  // Set when a value could not be written; set_described() uses it to tell a real write from a
  // refused one.
  bool failed = false;
  void error(std::string_view) override { failed = true; }
  void push(std::string_view) override {}
  void pop() override {}
  // A value that refers to another object needs a scene lookup, which this reader does not offer,
  // so it counts as a failure.
  void resolve(const std::string&, std::function<std::string(zx::Object&)>) override {
    failed = true;
  }
};

// Sets `field` on every component of `o` that describes one; false when none does.
bool set_described(zx::Object& o, std::string_view field, const zx::Json& value) {
  bool any = false;
  for (auto& c : o.components()) {
    if (c->destroyed()) continue;
    const zx::FieldDesc* f = c->type().find_field(field);
    if (!f) continue;
    // A new reader for each component, so a failure on one does not hide a success on the next.
    CodeReader reader;
    c->type().read_field(*c, *f, value, reader);
    any = any || !reader.failed;
  }
  return any;
}

}  // namespace

void InGameGUI::reset_session() {
  // This flag lives in the battle session and not in this class, so it is cleared separately from
  // the two statics.
  battle_session().agent_arrive_or_not = false;
  instance.reset();
  ads_counter = 0;
}

// The operation names double as message and timer names: "game_is_ended" is sent by the battle
// controller, and "OffHeadShot" and "make_game_end_mode" are invoked by name below. Renaming one
// here breaks those calls without a compile error.
void InGameGUI::describe(zx::Describe<InGameGUI>& d) {
  d.static_field("agent_arrive_or_not", &battle_session().agent_arrive_or_not)
      .static_field("instance", &instance)
      .static_field("ads_counter", &ads_counter)
      .field("CurrentEnemyKillCOunt", &InGameGUI::CurrentEnemyKillCOunt)
      .field("HeadShotImage", &InGameGUI::HeadShotImage)
      .field("PlayerDeathsCount", &InGameGUI::PlayerDeathsCount)
      .field("EnemyDeathCount", &InGameGUI::EnemyDeathCount)
      .field("fade", &InGameGUI::fade)
      .field("EnemyKill", &InGameGUI::EnemyKill)
      .field("MissionObjectives_Panel", &InGameGUI::MissionObjectives_Panel)
      .field("level_no", &InGameGUI::level_no)
      .field("total_air_strikes", &InGameGUI::total_air_strikes)
      .field("total_medic_packs", &InGameGUI::total_medic_packs)
      .field("total_shields", &InGameGUI::total_shields)
      .field("air_strike_count", &InGameGUI::air_strike_count)
      .field("medi_kit_count", &InGameGUI::medi_kit_count)
      .field("enemies_killed_count", &InGameGUI::enemies_killed_count)
      .field("store_controller", &InGameGUI::store_controller)
      .field("manager_script", &InGameGUI::manager_script)
      .field("ads_obj", &InGameGUI::ads_obj)
      .field("Mode", &InGameGUI::Mode)
      .field("AirStrikePressed", &InGameGUI::AirStrikePressed)
      .field("Active", &InGameGUI::Active)
      .field("AutoSHootScript", &InGameGUI::AutoSHootScript)
      .field("OffAutoShootSprite", &InGameGUI::OffAutoShootSprite)
      .field("OnAutoShootSprite", &InGameGUI::OnAutoShootSprite)
      .field("AutoShootImage", &InGameGUI::AutoShootImage)
      .field("FireButton", &InGameGUI::FireButton)
      .field("WaveSystem", &InGameGUI::WaveSystem)
      .field("GamePlayCanvas", &InGameGUI::GamePlayCanvas)
      .field("GamePLayUiCanvas", &InGameGUI::GamePLayUiCanvas)
      .field("InGameCanvas", &InGameGUI::InGameCanvas)
      .field("StarterScript", &InGameGUI::StarterScript)
      .field("loading_obj", &InGameGUI::loading_obj)
      .field("store_panel", &InGameGUI::store_panel)
      .field("ingame_penel", &InGameGUI::ingame_penel)
      .field("pause_panel", &InGameGUI::pause_panel)
      .field("level_success_panel", &InGameGUI::level_success_panel)
      .field("level_fail_panel", &InGameGUI::level_fail_panel)
      .field("scrath_panel", &InGameGUI::scrath_panel)
      .field("want_to_rate", &InGameGUI::want_to_rate)
      .field("rate_us_panel", &InGameGUI::rate_us_panel)
      .field("share_us_panel", &InGameGUI::share_us_panel)
      .field("share_added_coins", &InGameGUI::share_added_coins)
      .field("doubled_panel", &InGameGUI::doubled_panel)
      .field("reward_panel", &InGameGUI::reward_panel)
      .field("not_enough_panel", &InGameGUI::not_enough_panel)
      .field("Radar", &InGameGUI::Radar)
      .field("WeaponButtons", &InGameGUI::WeaponButtons)
      .field("is_game_ended", &InGameGUI::is_game_ended)
      .field("game_status", &InGameGUI::game_status)
      .field("soldier_killed", &InGameGUI::soldier_killed)
      .field("head_shot_count", &InGameGUI::head_shot_count)
      .field("infantry_units_killed", &InGameGUI::infantry_units_killed)
      .field("heli_destroyed", &InGameGUI::heli_destroyed)
      .field("total_coins", &InGameGUI::total_coins)
      .field("CompaignSuccessPanel", &InGameGUI::CompaignSuccessPanel)
      .field("TdmSuccessPanel", &InGameGUI::TdmSuccessPanel)
      .field("Weapons", &InGameGUI::Weapons)
      .field("game_end_total_coins", &InGameGUI::game_end_total_coins)
      .field("game_end_enimies_killed_count", &InGameGUI::game_end_enimies_killed_count)
      .field("game_end_HeadShots_count", &InGameGUI::game_end_HeadShots_count)
      .field("double_coins_text", &InGameGUI::double_coins_text)
      .field("TextsForFillingUp", &InGameGUI::TextsForFillingUp)
      .field("CharShowTexts", &InGameGUI::CharShowTexts)
      .field("CharShowPanel", &InGameGUI::CharShowPanel)
      .field("VictoryPanelAfterCharShow", &InGameGUI::VictoryPanelAfterCharShow)
      .field("VictoryTextOnCharShowPanel", &InGameGUI::VictoryTextOnCharShowPanel)
      .field("DefeatTextOnCharShowPanel", &InGameGUI::DefeatTextOnCharShowPanel)
      .field("VictoryTextOnVictoryPanelAfterCharShow",
             &InGameGUI::VictoryTextOnVictoryPanelAfterCharShow)
      .field("DefeatTextOnVictoryPanelAfterCharShow",
             &InGameGUI::DefeatTextOnVictoryPanelAfterCharShow)
      .field("PlayerDeaths", &InGameGUI::PlayerDeaths)
      .field("EnemyDeaths", &InGameGUI::EnemyDeaths)
      .field("coins_doubled", &InGameGUI::coins_doubled)
      .field("share_bonus_paid", &InGameGUI::share_bonus_paid)
      .field("levels_unlocked_at_start", &InGameGUI::levels_unlocked_at_start)
      .op("start_the_game", &InGameGUI::start_the_game)
      .op("AutoShootButtonPressed", &InGameGUI::AutoShootButtonPressed)
      .op("paused_btn_pressed", &InGameGUI::paused_btn_pressed)
      .op("resume_pressed", &InGameGUI::resume_pressed)
      .op("restart_btn_pressed", &InGameGUI::restart_btn_pressed)
      .op("home_btn_pressed", &InGameGUI::home_btn_pressed)
      .op("next_button_pressed", &InGameGUI::next_button_pressed)
      .op("air_strike_pressed", &InGameGUI::air_strike_pressed)
      .op("medi_kit_pressed", &InGameGUI::medi_kit_pressed)
      .op("buy_button_pressed", &InGameGUI::buy_button_pressed)
      .op("Hide_Mission_Panel", &InGameGUI::Hide_Mission_Panel)
      .op("rate_us_pressed", &InGameGUI::rate_us_pressed)
      .op("yes_or_no", &InGameGUI::yes_or_no)
      .op("coins_add_pressed", &InGameGUI::coins_add_pressed)
      .op("update_soldier_killed", &InGameGUI::update_soldier_killed)
      .op("PlayHeadShot", &InGameGUI::PlayHeadShot)
      .op("OffHeadShot", &InGameGUI::OffHeadShot)
      .op("UpdateDeathCounts", &InGameGUI::UpdateDeathCounts)
      .op("UpdateLoadOutGui", &InGameGUI::UpdateLoadOutGui)
      .op("refresh_values", &InGameGUI::refresh_values)
      .op("start_play", &InGameGUI::start_play)
      .op("Show_Banner", &InGameGUI::Show_Banner)
      .op("Hide_Banner", &InGameGUI::Hide_Banner)
      .op("show_ad_with_date_checker", &InGameGUI::show_ad_with_date_checker)
      .op("show_ad_without_date_checker", &InGameGUI::show_ad_without_date_checker)
      .op("oprn_rate_check", &InGameGUI::oprn_rate_check)
      .op("game_is_ended", &InGameGUI::game_is_ended)
      .op("make_game_end_mode", &InGameGUI::make_game_end_mode)
      .op("reward_video_add_coins", &InGameGUI::reward_video_add_coins)
      .op("ContinuePressed", &InGameGUI::ContinuePressed)
      .op("share_game", &InGameGUI::share_game)
      .op("simple_share", &InGameGUI::simple_share)
      .op("share_add_coins", &InGameGUI::share_add_coins)
      .op("share_close_btn", &InGameGUI::share_close_btn)
      .op("ok_pressed_doubled", &InGameGUI::ok_pressed_doubled)
      .op("ok_pressed_share_added_coins", &InGameGUI::ok_pressed_share_added_coins)
      .op("close_reward_panel", &InGameGUI::close_reward_panel)
      .op("success_effect_completed", &InGameGUI::success_effect_completed)
      .op("OffAllEnemies", &InGameGUI::OffAllEnemies);
}

// ---- Lifecycle --------------------------------------------------------------------------

void InGameGUI::awake() {
  instance = zx::ref_to(*this);
  UpdateDeathCounts();
  // Settles Active early, because start() hands that value to the aim assist again.
  read_auto_shoot_setting();
  Mode = 0;
  // The render service is optional; with it, the screen is kept from going dark during a battle
  // with little touch input.
  if (auto* render = world().service<zx::Render>())
    render->screen().sleep_timeout = zx::Screen::kNeverSleep;
  show(Radar, true);
}

// Looks up what the template could not link: store, battle controller, ads, spawner and starter.
// The spawner must be found before the level is checked, since the last level comes from it.
void InGameGUI::start() {
  show(fade, false);
  show(EnemyKill, false);
  if (zx::Object* o = world().find_with_tag("store_item_controller")) store_controller = o->ref();
  // A controller on this same object wins even over an assigned one; the global instance is the
  // last resort.
  if (GameManager* gm = object().get_component<GameManager>())
    manager_script = zx::ref_to(*gm);
  else if (!manager_script)
    manager_script = GameManager::instance;
  if (zx::Object* o = world().find_with_tag("ads_obj")) ads_obj = o->ref();
  // The spawner and the starter live in the battle scene, outside this template.
  if (!WaveSystem) WaveSystem = EnemyWaveSystem::instance;
  if (!StarterScript)
    if (game_starter* s = world().find_object_of_type<game_starter>())
      StarterScript = zx::ref_to(*s);
  level_no = battle_session().level_no;
  // Taken before any pay-out, so it still tells what was unlocked when the battle began, even
  // after a win unlocks more.
  if (const zx::ProfileStore* p = world().profile())
    levels_unlocked_at_start = p->get_int(keys::kLevelsUnlocked, 1);
  // A session level beyond the scene's levels plays, pays and unlocks as its last one.
  if (const int last = last_defined_level(); last > 0 && level_no > last)
    battle_session().level_no = level_no = last;
  if (zx::ProfileStore* p = world().profile(); p && !p->has_key(keys::kVideoWatched))
    p->set_int(keys::kVideoWatched, 0);
  battle_session().agent_arrive_or_not = false;
  UpdateDeathCounts();
  // The aim assist is on the player rig, which may be created after this HUD.
  set_auto_shoot_allowed(Active);
}

void InGameGUI::update() {
  if (!CurrentEnemyKillCOunt) return;
  const int kills = battle_session().soldier_killed;
  const int target = kill_target();
  // With a target of 30, 12 kills show "12/30" and 30 still show "30/30"; from 31 on the target is
  // beaten and only "31" is shown.
  CurrentEnemyKillCOunt->set_text(target < kills
                                      ? std::to_string(kills)
                                      : std::to_string(kills) + "/" + std::to_string(target));
}

int InGameGUI::kill_target() const {
  // The controller's copy was read when the battle began, so it stays the old record even after
  // the pay-out stores a new one. The profile is read only when there is no controller.
  if (const GameManager* gm = manager_script.get()) return gm->EnemyKillTarget;
  const zx::ProfileStore* p = world().profile();
  return p ? p->get_int(keys::kSurvivalHighScore, 0) : 0;
}

// Prefers the player object the level starter holds and falls back to the global player; null when
// neither exists, so callers must test the result.
zx::Object* InGameGUI::player_object() const {
  if (StarterScript && StarterScript->FpsPlayer) return StarterScript->FpsPlayer.get();
  return FPSPlayer::instance ? &FPSPlayer::instance->object() : nullptr;
}

// ---- Automatic fire ---------------------------------------------------------------------

void InGameGUI::read_auto_shoot_setting() {
  zx::ProfileStore* p = world().profile();
  // Only a stored 0 turns automatic fire off. A missing key, or a missing profile, means on.
  if (p && p->has_key(keys::kAutoShoot) && p->get_int(keys::kAutoShoot, 1) == 0) {
    set_auto_shoot_allowed(false);
    Active = false;
    show(FireButton, true);
    set_auto_shoot_face(false);
    return;
  }
  set_auto_shoot_allowed(true);
  // Writes the default on first use, so the key exists from then on.
  if (p && !p->has_key(keys::kAutoShoot)) p->set_int(keys::kAutoShoot, 1);
  Active = true;
  set_auto_shoot_face(true);
}

void InGameGUI::set_auto_shoot_allowed(bool allowed) {
  // The aim assist belongs to the player rig; without a scene reference every one in the
  // battle is driven.
  if (AutoSHootScript) {
    set_described(*AutoSHootScript, "IsAutoShootAllowed", allowed);
    return;
  }
  // Searches by type name. The field is set on each component of the found object that describes
  // it, and an object without such a field is left unchanged.
  for (zx::Component* c : world().find_components(kAimAssist))
    set_described(c->object(), "IsAutoShootAllowed", allowed);
}

void InGameGUI::set_auto_shoot_face(bool on) {
  if (AutoShootImage) AutoShootImage->sprite = on ? OnAutoShootSprite : OffAutoShootSprite;
}

void InGameGUI::AutoShootButtonPressed() {
  zx::ProfileStore* p = world().profile();
  if (Active) {
    set_auto_shoot_allowed(false);
    if (p) p->set_int(keys::kAutoShoot, 0);
  } else {
    if (p) p->set_int(keys::kAutoShoot, 1);
    set_auto_shoot_allowed(true);
  }
  // Active still holds the old state here, so the new face is its opposite; the flip on the next
  // line must come after this one.
  set_auto_shoot_face(!Active);
  Active = !Active;
  click();
}

// ---- Pause and leaving ------------------------------------------------------------------

void InGameGUI::paused_btn_pressed() {
  // Active is left unchanged, so it still holds the player's own choice and resume_pressed() can
  // restore it.
  set_auto_shoot_allowed(false);
  Show_Banner(kPauseBanner);
  show_ad_without_date_checker(kPauseInterstitial);
  show(GamePlayCanvas, false);
  show(GamePLayUiCanvas, false);
  if (WaveSystem) WaveSystem->StopAllEnemies();
  show(pause_panel, true);
  // A time scale of 0 halts scaled game time. Each way out of the pause has to set it back to 1,
  // as resume_pressed() and leave_through_loading() do.
  world().time().set_time_scale(0.f);
  Mode = 1;
  click();
}

void InGameGUI::resume_pressed() {
  Hide_Banner();
  world().time().set_time_scale(1.f);
  Mode = 0;
  show(pause_panel, false);
  if (WaveSystem) WaveSystem->StartAllEnemies();
  // Gives the aim assist back the player's setting instead of simply turning it on.
  set_auto_shoot_allowed(Active);
  show(GamePlayCanvas, true);
  show(GamePLayUiCanvas, true);
  click();
}

void InGameGUI::leave_through_loading(const char* message, const std::string& scene) {
  // Done before the early return, so a battle left from the pause does not keep time frozen even
  // when there is no loading object.
  world().time().set_time_scale(1.f);
  if (!loading_obj) return;
  loading_obj->set_active(true);
  // An empty scene name selects the message without an argument, as the restart does; otherwise
  // the name goes along as the argument.
  if (scene.empty())
    loading_obj->send_message(message);
  else
    loading_obj->send_message(message, scene);
}

void InGameGUI::restart_btn_pressed() {
  leave_through_loading("start_loading_loaded", "");
  if (zx::ProfileStore* p = world().profile()) p->set_int(keys::kPlayingFirstTime, 0);
  click();
}

void InGameGUI::home_btn_pressed() {
  leave_through_loading("start_loading", "main_menu");
  if (zx::ProfileStore* p = world().profile()) p->set_int(keys::kPlayingFirstTime, 0);
  click();
}

void InGameGUI::next_button_pressed() {
  const int last = last_defined_level();
  // With 10 levels, 4 becomes 5 and 10 stays 10. When the last level is unknown (0), the number
  // simply goes up by one.
  level_no = last > 0 ? std::min(level_no + 1, last) : level_no + 1;
  // Written to the session before leaving, because this HUD's own level_no does not carry over to
  // the next scene.
  battle_session().level_no = level_no;
  battle_session().make_weapon_selection = true;
  leave_through_loading("start_loading", "main_menu");
  click();
}

void InGameGUI::start_play() {
  world().time().set_time_scale(1.f);
  world().scenes().reload();
}

void InGameGUI::start_the_game() {
  // The linked starter may be missing if it appeared after start(), so the scene is searched once
  // more.
  game_starter* starter = StarterScript.get();
  if (!starter) starter = world().find_object_of_type<game_starter>();
  if (starter) starter->start_the_game();
}

// ---- Items and store --------------------------------------------------------------------

void InGameGUI::open_store_page(int page) {
  if (store_panel) {
    // The page number is set before the panel is activated, so code that runs on activation
    // already sees it. The in-game panel is then passed on as the one to return to.
    set_described(*store_panel, "active_panel_no", page);
    store_panel->set_active(true);
    store_panel->send_message("set_prev_panel", ingame_penel);
  }
  Show_Banner(kSimpleBanner);
}

void InGameGUI::air_strike_pressed() {
  // With none left, the button opens page 1 of the store instead of calling a strike.
  if (total_air_strikes <= 0) {
    open_store_page(1);
    return;
  }
  if (AirStrikePressed) return;
  // Marks a strike as under way, so a second press before the mark is removed sends no further
  // request. The count is not lowered here; new counts come in through set_items_gui_values().
  AirStrikePressed = true;
  if (store_controller) store_controller->send_message("bombard_enemies");
  click("play_request_air_strike");
}

void InGameGUI::medi_kit_pressed() {
  if (total_medic_packs > 0) {
    if (store_controller) store_controller->send_message("use_medic_kit");
    // The kit's use is left to the store controller; this class neither heals nor lowers the count
    // here.
    return;
  }
  open_store_page(0);
}

void InGameGUI::buy_button_pressed() {
  if (store_panel) {
    store_panel->set_active(true);
    // The fail panel is handed over as the one to return to, then hidden so that the two do not
    // overlap.
    store_panel->send_message("set_prev_panel", level_fail_panel);
  }
  show(level_fail_panel, false);
  click("play_click_sound");
}

void InGameGUI::coins_add_pressed() {
  show(not_enough_panel, true);
}

// Takes over the item counts as given and shows two of them; the shield count is kept without a
// text. The button handlers test these copies, so a stale count here decides between use and
// store.
void InGameGUI::set_items_gui_values(int air_strike_value, int medic_pack_value,
                                     int shield_count_value) {
  total_air_strikes = air_strike_value;
  total_medic_packs = medic_pack_value;
  total_shields = shield_count_value;
  write(air_strike_count, total_air_strikes);
  write(medi_kit_count, total_medic_packs);
}

void InGameGUI::refresh_values() {
  if (store_controller) store_controller->send_message("calculate_variable_values");
}

void InGameGUI::UpdateLoadOutGui() {
  for (auto& b : WeaponButtons) show(b, false);
  // Must come before the clamp below: with no buttons the last index would be -1, and std::clamp
  // needs its lower bound not to exceed the upper.
  if (WeaponButtons.empty()) return;
  const zx::ProfileStore* p = world().profile();
  const int stored = p ? p->get_int(keys::kSelectedLoadOut, 0) : 0;
  const int last = static_cast<int>(WeaponButtons.size()) - 1;
  if (stored < 0 || stored > last)
    world().log().once(zx::LogLevel::Warning,
                       "SelectedLoadOut " + std::to_string(stored) + " has no weapon button");
  // A stored 7 with five buttons shows the last one, index 4, and a negative value shows the
  // first, so one weapon button is chosen whatever is stored.
  show(WeaponButtons[std::clamp(stored, 0, last)], true);
}

// ---- Counters and badge -----------------------------------------------------------------

void InGameGUI::update_soldier_killed() {
  write(enemies_killed_count, battle_session().soldier_killed);
  // The results page text copies the running counter, so both show the same figure even before the
  // results page is opened.
  if (enemies_killed_count && game_end_enimies_killed_count)
    game_end_enimies_killed_count->set_text(enemies_killed_count->text);
}

void InGameGUI::enemy_died() {
  if (!EnemyKill) return;
  // Off first, so a banner still showing from the last kill plays again.
  EnemyKill->set_active(false);
  EnemyKill->set_active(true);
}

void InGameGUI::PlayHeadShot() {
  if (!HeadShotImage) return;
  // Turned off and on again so that a badge still showing from the last head shot starts afresh.
  show_head_shot(false);
  show_head_shot(true);
  // Without this, the earlier timer would hide the new badge too soon: a second head shot 2
  // seconds after the first keeps the badge until second 5, not second 3.
  cancel_invoke("OffHeadShot");
  invoke("OffHeadShot", kHeadShotShown);
}

void InGameGUI::OffHeadShot() {
  show_head_shot(false);
}

// The badge is its image and whatever is drawn on it (its caption).
void InGameGUI::show_head_shot(bool on) {
  if (!HeadShotImage) return;
  HeadShotImage->set_enabled(on);
  for (zx::Transform* child : HeadShotImage->object().transform().children())
    child->object().set_active(on);
}

void InGameGUI::hide_head_shot() {
  // Drops the pending timer as well, so it does not fire later on a badge that is already hidden.
  cancel_invoke("OffHeadShot");
  OffHeadShot();
}

void InGameGUI::UpdateDeathCounts() {
  // PlayerDeathsCount shows the soldiers killed and EnemyDeathCount the player's side;
  // tdm_scoreboard() fills PlayerDeaths and EnemyDeaths the same way round.
  write(PlayerDeathsCount, battle_session().soldier_killed);
  write(EnemyDeathCount, battle_session().player_killed);
}

// ---- Mission panel, rating --------------------------------------------------------------

void InGameGUI::Hide_Mission_Panel() {
  // Restores normal time in case it was halted while the objectives were on screen.
  world().time().set_time_scale(1.f);
  show(MissionObjectives_Panel, false);
  click();
  // The first level plays a second sound on top of the click, through the same camera message.
  if (level_no == 1) click("FirstLevelSound");
}

void InGameGUI::rate_us_pressed() {
  // The stored flag makes rate_check() keep the rating panel closed from now on.
  if (zx::ProfileStore* p = world().profile()) p->set_int(keys::kRateUsPressed, 1);
  click();
}

void InGameGUI::oprn_rate_check() {
  const zx::ProfileStore* p = world().profile();
  // -1 stands for a question not answered yet, and a missing profile reads the same way. A stored
  // 0 (declined) shows nothing, while 1 goes on to rate_check().
  const int answer = p ? p->get_int(keys::kYesNoRateUs, -1) : -1;
  if (answer == -1)
    show(want_to_rate, true);
  else if (answer == 1)
    rate_check();
}

void InGameGUI::rate_check() {
  const zx::ProfileStore* p = world().profile();
  const bool pressed = p && p->get_int(keys::kRateUsPressed, 0) != 0;
  // The rating panel is offered on levels 3, 6, 9 and so on, until it has been pressed once;
  // otherwise both this panel and the share panel are closed.
  if (pressed || level_no % 3 != 0) {
    show(rate_us_panel, false);
    show(share_us_panel, false);
  } else {
    show(rate_us_panel, true);
  }
}

void InGameGUI::yes_or_no(int temp) {
  zx::ProfileStore* p = world().profile();
  // 0 means no and 1 means yes. Any other value stores nothing and leaves the question open, but
  // still clicks.
  if (temp == 0) {
    show(want_to_rate, false);
    if (p) p->set_int(keys::kYesNoRateUs, 0);
    world().send_message_to(kRateButton, "Do_Rate_Us_Things");
  } else if (temp == 1) {
    show(want_to_rate, false);
    if (p) p->set_int(keys::kYesNoRateUs, 1);
    rate_check();
  }
  click();
}

// ---- Ads --------------------------------------------------------------------------------

void InGameGUI::Show_Banner(int Pr_BannerType) {
  // The banner kind is passed on unchanged; without an ads object the call has no effect, so
  // callers need not check.
  if (ads_obj) ads_obj->send_message("ShowBanner", Pr_BannerType);
}

void InGameGUI::Hide_Banner() {
  if (ads_obj) ads_obj->send_message("HideBanner");
}

// Differs from show_ad_without_date_checker() only in the flag given to ShowInterstitial(). Both
// need the AdManager component itself, not just the ads object.
void InGameGUI::show_ad_with_date_checker(int Pr_InitType) {
  if (ads_obj)
    if (auto* ads = ads_obj->get_component<AdManager>()) ads->ShowInterstitial(Pr_InitType, true);
}

void InGameGUI::show_ad_without_date_checker(int Pr_InitType) {
  if (ads_obj)
    if (auto* ads = ads_obj->get_component<AdManager>()) ads->ShowInterstitial(Pr_InitType, false);
}

// ---- End of battle ----------------------------------------------------------------------

int InGameGUI::last_defined_level() const {
  // The linked spawner is preferred to the global one. A result of 0 means that no last level is
  // known, and callers then apply no upper limit.
  const EnemyWaveSystem* ws = WaveSystem ? WaveSystem.get() : EnemyWaveSystem::instance.get();
  return ws ? ws->last_level() : 0;
}

void InGameGUI::game_is_ended(bool status) {
  if (zx::ProfileStore* p = world().profile()) p->set_int(keys::kPlayingFirstTime, 0);
  // One end may be reported twice, directly by the controller and again by its delayed message.
  // This guard keeps the first outcome and prevents a second pay-out.
  if (is_game_ended) return;
  is_game_ended = true;
  game_status = status;
  // The spawner and the weapons read this: nothing spawns or fires after the end.
  if (GameManager* gm = manager_script ? manager_script.get() : GameManager::instance.get())
    gm->GameEndedStopShooting = true;
  start_routine(payout_routine());
  // Mode changes a second after the end, by a named timer that runs beside the pay-out routine.
  invoke("make_game_end_mode", 1.f);
}

void InGameGUI::make_game_end_mode() {
  Mode = 2;
}

// Settles the battle: hides the controls, counts the coins, then splits by outcome and mode. A
// defeat stores no coins; a win doubles and stores them before any waiting, so leaving during the
// scoreboard delay does not lose them.
zx::Routine InGameGUI::payout_routine() {
  zx::ProfileStore* p = world().profile();
  hide_head_shot();
  if (p) {
    p->set_int(keys::kTutFirstLevel, 1);
    p->set_int(keys::kTutSecondLevel, 1);
  }
  set_auto_shoot_allowed(false);
  set_auto_shoot_face(!Active);
  show(GamePlayCanvas, false);
  show(GamePLayUiCanvas, false);

  // The counters are copied now, so the figures used after the waits below do not depend on later
  // changes in the session.
  soldier_killed = battle_session().soldier_killed;
  head_shot_count = battle_session().head_shot_count;
  infantry_units_killed = battle_session().humvee_destroyed;
  heli_destroyed = battle_session().heli_destroyed;

  // One rate of 20 to 24 coins is drawn for the whole battle. With a rate of 22, 10 kills, 2 head
  // shots, 1 humvee and 1 helicopter the sum is 10 + 5 + 220 + 10 = 245.
  const int per_kill = world().random().range(20, 25);
  total_coins = head_shot_count * 5 + infantry_units_killed * 5 + per_kill * soldier_killed +
                heli_destroyed * 10;
  const BattleMode mode = battle_mode(world());
  const int unlocked = p ? p->get_int(keys::kLevelsUnlocked, 1) : 1;
  if (mode == BattleMode::Survival) {
    // The new record is stored before the outcome is looked at, so a survival battle that ends in
    // defeat still keeps it. Equalling the old record is not enough.
    if (kill_target() < soldier_killed) {
      if (p) {
        p->set_int(keys::kAllowTimeOffset, 1);
        p->set_int(keys::kSurvivalHighScore, soldier_killed);
      }
      total_coins += world().random().range(10, 30);
    }
  } else if (level_no >= unlocked) {
    // Outside survival, a level that is not yet passed adds a bonus: level 3 gives 3 * 5 + 20 =
    // 35. Replaying a level below the unlocked one gives none.
    total_coins += level_no * 5 + 20;
  }

  if (!game_status) {
    // The enemies are stopped before the wait, so nobody keeps attacking behind the fade or the
    // coming scoreboard.
    OffAllEnemies();
    show(pause_panel, false);
    show(scrath_panel, false);
    if (mode == BattleMode::TeamDeathmatch) {
      co_await zx::wait_seconds(kTdmScoreboardDelay);
      tdm_scoreboard();
    } else {
      start_routine(defeat_routine());
    }
    co_return;
  }

  // A win pays double: a sum of 280 becomes 560. This comes before the store step, so the profile
  // and the results page use the same figure.
  total_coins *= 2;
  if (p) {
    // The pay-out is committed as one unit, at once.
    const zx::ProfileStore::Transaction payout(p);
    p->set_int(keys::kTotalCoins, p->get_int(keys::kTotalCoins, 0) + total_coins);
    // Only winning the newest level unlocks another, and never beyond the last defined one: with
    // 10 levels, 10 unlocked stays 10. A last level of 0 means the limit is unknown, and the
    // unlock goes ahead.
    const int last = last_defined_level();
    if (mode != BattleMode::Survival && level_no >= unlocked && (last == 0 || unlocked < last))
      p->set_int(keys::kLevelsUnlocked, unlocked + 1);
    const int running = p->get_int(keys::kRunningLevel, 1) + 1;
    p->set_int(keys::kRunningLevel, running);
    // The count is tested after its increase, so reaching 6, 12, 18 and so on raises the armour by
    // a tenth, from 100 to 110 the first time.
    if (running % 6 == 0)
      p->set_float(keys::kPlayerArmour, p->get_float(keys::kPlayerArmour, 100.f) * 1.1f);
  }
  show(pause_panel, false);
  show(scrath_panel, false);
  if (mode == BattleMode::TeamDeathmatch) {
    OffAllEnemies();
    // The coins are already stored at this point; the delay only holds back the scoreboard.
    co_await zx::wait_seconds(kTdmScoreboardDelay);
    tdm_scoreboard();
    co_return;
  }
  // A local copy, so the fallback to the player's own weapon object does not overwrite the linked
  // field.
  zx::Ref<zx::Object> weapons = Weapons;
  if (!weapons && FPSPlayer::instance) weapons = FPSPlayer::instance->weaponObj;
  show(weapons, false);
  if (zx::Object* player = player_object()) player->set_active(false);
  show(TdmSuccessPanel, false);
  // The campaign panel replaces the team panel before results_page() fills in the texts and opens
  // the success panel around them.
  show(CompaignSuccessPanel, true);
  results_page();
}

zx::Routine InGameGUI::defeat_routine() {
  // Repeated here because a head shot may have brought the badge back since the pay-out routine
  // hid it.
  hide_head_shot();
  show(fade, true);
  // The fade shows alone for 2 seconds before the advert and the fail page come up.
  co_await zx::wait_seconds(kDefeatPageDelay);
  Show_Banner(kLevelEndBanner);
  show_ad_without_date_checker(kLevelEndInterstitial);
  show(level_fail_panel, true);
}

void InGameGUI::show_total_coins() {
  write(game_end_total_coins, total_coins);
}

// Shared by the campaign win and a won team battle. total_coins must be final by now, because it
// is written straight to the page.
void InGameGUI::results_page() {
  Show_Banner(kLevelEndBanner);
  show_ad_without_date_checker(kLevelEndInterstitial);
  show(level_success_panel, true);
  show_total_coins();
  write(game_end_enimies_killed_count, battle_session().soldier_killed);
  write(game_end_HeadShots_count, battle_session().head_shot_count);
  // The first two levels never ask for a rating from here.
  if (level_no > 2) oprn_rate_check();
}

// Fills the team scoreboard with four names per side. Only the player's kills and the two totals
// are real counts; the other rows are split up so that each side still adds up to its total.
void InGameGUI::tdm_scoreboard() {
  if (zx::Object* player = player_object()) player->set_active(false);
  show(CompaignSuccessPanel, false);
  // Writes one row to both pages. The size checks let a scene provide fewer texts than there are
  // rows, and the second page takes only the first four.
  auto fill = [this](size_t i, int v) {
    if (i < TextsForFillingUp.size()) write(TextsForFillingUp[i], v);
    if (i < 4 && i < CharShowTexts.size()) write(CharShowTexts[i], v);
  };
  const int k = battle_session().SoldiersKilledByPlayerTDM;
  const int p = battle_session().player_killed;
  fill(0, k);
  // The companions share what the side really killed besides the player.
  const int d = std::max(0, soldier_killed - k);
  int a, b;
  if (d > 5) {
    // Of 10 kills, a is drawn from 1 to 6. If a is 4, b is 1 or 2, and the third companion gets
    // what remains, 5 or 4.
    a = world().random().range(1, d - 3);
    b = world().random().range(1, d - 3 - a);
  } else {
    // Small numbers are split without chance: 5 gives 2, 1 and 2, and 0 gives three zeros.
    a = d / 2;
    b = (d - a) / 2;
  }
  fill(1, a);
  fill(2, b);
  fill(3, d - a - b);
  // Each row takes half of what is left and the last row takes the rest, so nothing is lost to
  // rounding: 10 gives 5, 2, 1 and 2.
  const int e1 = p / 2, e2 = (p - e1) / 2, e3 = (p - e1 - e2) / 2;
  const int deaths[] = {e1, e2, e3, p - e1 - e2 - e3};
  for (size_t i = 0; i < 4; ++i)
    if (4 + i < TextsForFillingUp.size()) write(TextsForFillingUp[4 + i], deaths[i]);

  // The win and loss captions exist on both pages, so all four are set here, before either page is
  // shown.
  show(VictoryTextOnCharShowPanel, game_status);
  show(VictoryTextOnVictoryPanelAfterCharShow, game_status);
  show(DefeatTextOnCharShowPanel, !game_status);
  show(DefeatTextOnVictoryPanelAfterCharShow, !game_status);
  show(TdmSuccessPanel, true);
  // The kill table comes first; ContinuePressed() later swaps it for this panel.
  show(VictoryPanelAfterCharShow, false);
  show(CharShowPanel, true);
  write(PlayerDeaths, soldier_killed);
  write(EnemyDeaths, p);
  if (game_status) {
    results_page();
  } else {
    // A defeat shows the advert and the panel but skips results_page(), so no coin total is
    // written and no rating is asked for.
    Show_Banner(kLevelEndBanner);
    show_ad_without_date_checker(kLevelEndInterstitial);
    show(level_success_panel, true);
  }
}

void InGameGUI::OffAllEnemies() {
  // The tag marks a soldier's body parts; its brain and gun sit on the soldier above them.
  for (zx::Object* o : world().find_all_with_tag("Flesh")) {
    // Several body parts lead to the same soldier. Repeating the step does no harm, since it sets
    // the same values again.
    if (AI* ai = o->get_component_in_parent<AI>(true)) {
      ai->IsAllowToAttack = false;
      ai->set_enabled(false);
    }
    // Looked up separately from the brain, so a soldier with only one of the two is still dealt
    // with.
    if (NPCAttack* gun = o->get_component_in_parent<NPCAttack>(true)) gun->set_enabled(false);
  }
}

// ---- Results buttons --------------------------------------------------------------------

void InGameGUI::reward_video_add_coins() {
  // Only a won battle has a pay-out to double, and only once.
  if (!is_game_ended || !game_status || coins_doubled) return;
  // Set before anything is paid, so a repeated reward message cannot pay twice.
  coins_doubled = true;
  if (zx::ProfileStore* p = world().profile()) {
    const zx::ProfileStore::Transaction payout(p);
    // Adds total_coins as it stands before the doubling below, because that amount is already in
    // the profile: 560 paid plus 560 now matches the 1120 then shown. Doubling first would add too
    // much.
    p->set_int(keys::kTotalCoins, p->get_int(keys::kTotalCoins, 0) + total_coins);
  }
  show(doubled_panel, true);
  total_coins *= 2;
  write(double_coins_text, total_coins);
  show_total_coins();
}

// Moves from the kill table to the outcome page that tdm_scoreboard() prepared; nothing is
// calculated again.
void InGameGUI::ContinuePressed() {
  show(CharShowPanel, false);
  show(VictoryPanelAfterCharShow, true);
  click();
}

void InGameGUI::share_game() {
  // Stored whether or not the share goes through; the coins, in contrast, depend on the bridge's
  // answer on the next line.
  if (zx::ProfileStore* p = world().profile()) p->set_int(keys::kSharePrompt, 1);
  if (share_through_bridge()) share_add_coins();
  show(share_us_panel, false);
  show(share_added_coins, true);
  click();
}

void InGameGUI::share_add_coins() {
  // Paid once per battle, and only after the game was really shared.
  if (share_bonus_paid || !share_happened) return;
  // Marked as paid first, since this is also an operation that can be called by message, apart
  // from share_game().
  share_bonus_paid = true;
  if (zx::ProfileStore* p = world().profile()) {
    const zx::ProfileStore::Transaction payout(p);
    p->set_int(keys::kTotalCoins, p->get_int(keys::kTotalCoins, 0) + kShareBonus);
  }
  // Raised even without a profile, so the results page shows the bonus either way.
  total_coins += kShareBonus;
  show_total_coins();
}

// Hands the share to the first share bridge of the scene; true when the share sheet really
// got it (a plugin that could not be had, or no bridge, shares nothing).
bool InGameGUI::share_through_bridge() {
  const auto* sheet = world().service<zx::ShareBridge>();
  // The message returns no result, so success is read from the service: its list of calls must
  // have grown while the message was handled. Without the service nothing counts as shared.
  const size_t before = sheet ? sheet->calls().size() : 0;
  world().send_message_to(kShare, "share_game", {}, 1);
  const bool shared = sheet && sheet->calls().size() > before;
  // Once true it stays true, so a failed later attempt does not take back the right to the bonus.
  share_happened = share_happened || shared;
  return shared;
}

void InGameGUI::simple_share() {
  // Pays nothing itself, but a successful share is still remembered, and share_add_coins() can pay
  // for it afterwards.
  share_through_bridge();
  click();
}

void InGameGUI::share_close_btn() {
  show(share_us_panel, false);
  click();
}

void InGameGUI::ok_pressed_doubled() {
  show(doubled_panel, false);
  click();
}

void InGameGUI::ok_pressed_share_added_coins() {
  // Closes the share panel too, although share_game() has already hidden it; hiding it again
  // changes nothing.
  show(share_us_panel, false);
  show(share_added_coins, false);
  click();
}

void InGameGUI::close_reward_panel() {
  show(reward_panel, false);
  // The notice about missing coins may lie beneath the reward panel; it is closed as well, so the
  // store is not covered when it opens.
  if (not_enough_panel && not_enough_panel->active_self()) not_enough_panel->set_active(false);
  show(store_panel, true);
  // Done after the store panel is shown, so its displayed amounts are refreshed along with the
  // rest.
  show_values::show_all(world());
  click();
}

void InGameGUI::success_effect_completed() {
  // Asks from level 4 on, one level later than results_page() does.
  if (level_no > 3) oprn_rate_check();
}

// The sound name is an operation of the play_fx component on the main camera, such as
// "play_request_air_strike". Without a camera carrying that tag the button works silently.
void InGameGUI::click(const char* sound) {
  if (zx::Object* cam = world().find_with_tag("MainCamera")) cam->send_message(sound);
}
