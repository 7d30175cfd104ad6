#include "app/autoplay.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ostream>
#include <sstream>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "app/autoplay_store.h"
#include "app/driver.h"
#include "app/engine.h"
#include "battle/InGameGUI.h"
#include "enemies/AI.h"
#include "enemies/CharacterDamage.h"
#include "enemies/DroidHealth.h"
#include "enemies/EnemyVehicleHealth.h"
#include "enemies/NPCRegistry.h"
#include "menus/loading_text.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/nav/nav_service.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/scene/scene_manager.h"
#include "platform/services/video_ad_network.h"
#include "platform/storage/profile_store.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_events.h"
#include "player/CameraControl.h"
#include "player/FPSPlayer.h"
#include "player/InputControl.h"
#include "player/PlayerWeapons.h"
#include "player/SmoothMouseLook.h"
#include "player/WeaponBehavior.h"
#include "state/battle_session.h"

namespace zx {

namespace {

constexpr const char* kMenuScene = "main_menu";
constexpr const char* kBattleScene = "1";

// The player's body and lean collider, and soldiers' body parts (content/physics layers).
constexpr unsigned kPlayerLayers = (1u << 11) | (1u << 20);
constexpr unsigned kSoldierLayers = 1u << 13;
constexpr LayerMask all_but(unsigned layers) {
  return LayerMask{~layers};
}

// Where a soldier's torso sits above its feet; the bot aims there.
constexpr float kChestHeight = 1.25f;
// A thumb cannot turn the view faster than this in one frame.
constexpr float kMaxTurnPerFrame = 12.f;
// Share of the remaining aim error asked for each frame: the look smooths what it is given,
// and a larger share overshoots.
constexpr float kAimGain = 0.25f;
// Distances the bot fights at, metres.
constexpr float kApproachBeyond = 16.f;
constexpr float kBackOffWithin = 5.f;
constexpr float kSightRange = 90.f;
constexpr float kLowHealth = 0.4f;
constexpr float kCoverHealth = 0.45f;
// An enemy this far above the robot's middle, and this near across, may stand on a deck that
// hides it from below; the robot's gun is about kVantageEye above its feet.
constexpr float kAboveBy = 2.f;
constexpr float kVantageWithin = 10.f;
constexpr float kVantageEye = 1.5f;
// Seconds after which a target not yet killed is left alone, and for how long.
constexpr double kGiveUpAfter = 20.0;
constexpr double kGiveUpFor = 15.0;
constexpr double kOfferWait = 0.2;  // seconds for the HUD to offer ammunition for a video
// Seconds between two weapon switches made because the blade reaches nobody.
constexpr double kSwitchWait = 1.0;

// Frames the results pages are given to appear.
constexpr long long kResultsWaitFrames = 300;

float horizontal_length(const glm::vec3& v) {
  return std::sqrt(v.x * v.x + v.z * v.z);
}

float yaw_of(const glm::vec3& d) {
  return glm::degrees(std::atan2(d.x, d.z));
}

float pitch_of(const glm::vec3& d) {
  return glm::degrees(std::atan2(d.y, horizontal_length(d)));
}

// The look of the player's follow camera while it is in third person.
const SmoothMouseLook* third_person_look() {
  const FPSPlayer* p = FPSPlayer::instance.get();
  const CameraControl* camera = p ? p->CameraControlComponent.get() : nullptr;
  return camera && camera->thirdPersonActive ? camera->MouseLookComponent.get() : nullptr;
}

bool is_part_of(const Object& part, const Object& whole) {
  for (const Transform* t = &part.transform(); t; t = t->parent())
    if (&t->object() == &whole) return true;
  return false;
}

bool binding_matches(const Binding& b, std::string_view operation,
                     const std::optional<int>& argument) {
  if (b.operation != operation) return false;
  if (!argument) return true;
  return b.argument.is_number_integer() && b.argument.get<int>() == *argument;
}

bool button_has(const Button& button, std::string_view operation,
                const std::optional<int>& argument) {
  return std::any_of(button.on_click.begin(), button.on_click.end(),
                     [&](const Binding& b) { return binding_matches(b, operation, argument); });
}

template <class T>
bool parse_number(std::string_view s, T& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return !s.empty() && ec == std::errc() && p == s.data() + s.size();
}

}  // namespace

const char* autoplay_mode_name(AutoplayMode mode) {
  switch (mode) {
    case AutoplayMode::Campaign:
      return "campaign";
    case AutoplayMode::Survival:
      return "survival";
    case AutoplayMode::Tdm:
      return "tdm";
  }
  return "campaign";
}

std::string parse_autoplay_mode(std::string_view text, AutoplaySettings& out) {
  for (AutoplayMode m : {AutoplayMode::Campaign, AutoplayMode::Survival, AutoplayMode::Tdm}) {
    if (text == autoplay_mode_name(m)) {
      out.mode = m;
      return {};
    }
  }
  return "--mode needs campaign, survival or tdm, found '" + std::string(text) + "'";
}

std::string parse_autoplay_level(std::string_view text, AutoplaySettings& out) {
  int level = 0;
  // Levels count from 1; the battle's tables clamp anything beyond what they define.
  if (!parse_number(text, level) || level < 1 || level > 999)
    return "--level needs a level number from 1 to 999, found '" + std::string(text) + "'";
  out.level = level;
  return {};
}

std::string parse_autoplay_battles(std::string_view text, AutoplaySettings& out) {
  int battles = 0;
  if (!parse_number(text, battles) || battles < 1 || battles > 1000)
    return "--battles needs a number of battles from 1 to 1000, found '" + std::string(text) + "'";
  out.battles = battles;
  return {};
}

std::string parse_autoplay_skill(std::string_view text, AutoplaySettings& out) {
  return parse_autoplay_skill(text, out.skill);
}

std::string AutoplayReport::text() const {
  std::ostringstream s;
  s << "mode: " << autoplay_mode_name(mode) << "\n"
    << "level: " << level << "\n"
    << "seed: " << seed << "\n"
    << "outcome: " << outcome << "\n"
    << "kills: " << kills << "\n"
    << "head_shots: " << head_shots << "\n"
    << "coins_before: " << coins_before << "\n"
    << "coins_after: " << coins_after << "\n";
  s.setf(std::ios::fixed);
  s.precision(2);
  s << "battle_time: " << battle_time << "\n"
    << "frames: " << frames << "\n"
    << "ads_shown: " << ads_shown << "\n"
    << "double_coins: " << (double_coins ? "taken" : "none") << "\n";
  if (upgrades_bought) s << "upgrades_bought: " << *upgrades_bought << "\n";
  s << "skill: " << autoplay_skill_name(skill) << "\n"
    << "deaths: " << deaths << "\n"
    << "damage_taken: " << damage_taken << "\n"
    << "shots_fired: " << shots_fired << "\n"
    << "hits: " << hits << "\n"
    << "hit_rate: " << hit_rate() << "\n";
  return s.str();
}

// ---------------------------------------------------------------------------------------------

Autoplay::Autoplay(World& world, ProfileStore& profile, AutoplaySettings settings)
    : world_(world),
      profile_(profile),
      settings_(settings),
      random_(settings.seed ^ 0x5eedb07u),
      level_(settings.level),
      lookups_(world) {
  if (settings_.touch) touches_ = std::make_unique<AutoplayTouches>(world_, lookups_);
  if (settings_.buy_upgrades) between_battles_ = shop_between_battles;
}

void Autoplay::tick() {
  ++stage_frames_;
  if (stage_ == Stage::Done || timed_out()) return;
  const Stage before = stage_;
  switch (stage_) {
    case Stage::Startup:
      startup();
      break;
    case Stage::Menu:
      menu();
      break;
    case Stage::Loading:
      loading();
      break;
    case Stage::StartPanel:
      start_panel();
      break;
    case Stage::Fight:
      fight();
      break;
    case Stage::Results:
      results();
      break;
    case Stage::BackToMenu:
      back_to_menu();
      break;
    case Stage::Done:
      break;
  }
  if (stage_ != before) stage_frames_ = 0;
}

// ---- Getting to the battle ------------------------------------------------------------------

void Autoplay::startup() {
  const std::string& scene = world_.scenes().active_scene();
  if (scene == kMenuScene) {
    stage_ = Stage::Menu;
  } else if (scene == kBattleScene) {
    stage_ = Stage::Loading;
  } else {
    // The consent dialog shows on a first run only; any answer lets the game go on.
    press_button("yes_consent", 1);
  }
}

// What the menu's mode and level buttons do, for a menu scene that does not have them.
void Autoplay::start_battle_like_the_menu() {
  menu_fallback_used_ = true;
  battle_session().ModeNum = settings_.mode == AutoplayMode::Tdm ? 1 : 0;
  battle_session().level_no = level_;
  profile_.set_int("survivalMode", settings_.mode == AutoplayMode::Survival ? 1 : 0);
  const std::vector<loading_text*> panels = world_.find_objects_of_type<loading_text>(true);
  if (panels.empty()) {
    world_.scenes().load(kBattleScene);
    return;
  }
  panels.front()->object().set_active(true);
  panels.front()->object().send_message("start_loading", std::string(kBattleScene));
}

void Autoplay::loading() {
  if (world_.scenes().active_scene() != kBattleScene || !InGameGUI::instance) return;
  enter_battle();
  stage_ = Stage::StartPanel;
}

void Autoplay::enter_battle() {
  if (!coins_read_) {
    coins_before_ = profile_.get_int("total_coins", 0);
    coins_read_ = true;
  }
  target_ = {};
  path_.clear();
  cover_.reset();
  first_weapon_ = {};
  reveal_taps_ = 0;
  controls_up_ = false;
  sightings_.clear();
  guns_heard_.clear();
  heard_from_.reset();
  error_target_ = {};
  explore_to_.reset();
  explore_spots_.clear();
  explore_spots_read_ = false;
  explore_spot_ = -1;
  look_round_until_ = -1.0;
}

void Autoplay::start_panel() {
  if (press_button("start_the_game")) {
    battle_started_at_ = world_.time().time();
    last_position_ = player() ? player()->transform().position() : glm::vec3(0.f);
    stat_shots_ = stat_hits_ = stat_deaths_ = 0;
    stat_damage_ = 0.0;
    seen_shots_ = seen_hits_ = -1;
    // From the press on: what the robot takes later counts, from its first frame.
    const FPSPlayer* p = FPSPlayer::instance.get();
    seen_damage_ = p ? p->damageTaken : -1.f;
    seen_destroyed_ = p ? p->timesDestroyed : 0;
    stage_ = Stage::Fight;
  }
}

// ---- The end --------------------------------------------------------------------------------

void Autoplay::results() {
  const InGameGUI* hud = InGameGUI::instance.get();
  const bool page_up =
      hud && ((hud->level_success_panel && hud->level_success_panel->active_in_scene()) ||
              (hud->level_fail_panel && hud->level_fail_panel->active_in_scene()));
  if (!hud || stage_frames_ >= kResultsWaitFrames) {
    finish_battle();
    return;
  }
  if (page_up && offers_done()) finish_battle();
}

// The battle's report is kept; the bot is done, or goes back to the menu for the next one.
void Autoplay::finish_battle() {
  release_controls();
  const AutoplayReport r = report();
  done_.push_back(r);
  ads_reported_ += r.ads_shown;
  offer_taken_ = false;
  if (static_cast<int>(done_.size()) >= settings_.battles || !r.ended()) {
    finish();
    return;
  }
  coins_read_ = false;
  battle_started_at_ = battle_ended_at_ = -1.0;
  battle_clock_from_ = -1.0;
  menu_fallback_used_ = false;
  leaving_results_ = false;
  between_done_ = false;
  stage_ = Stage::BackToMenu;
}

bool Autoplay::timed_out() {
  // Unscaled: a paused battle (time scale 0) still counts.
  const double now = world_.time().unscaled_time();
  if (battle_clock_from_ < 0.0) battle_clock_from_ = now;
  if (now - battle_clock_from_ <= settings_.battle_time_limit) return false;
  timed_out_ = true;
  finish_battle();
  return true;
}

void Autoplay::finish() {
  release_controls();
  final_ = done_.empty() ? report() : done_.back();
  stage_ = Stage::Done;
}

std::vector<AutoplayReport> Autoplay::reports() const {
  std::vector<AutoplayReport> all = done_;
  if (!final_) all.push_back(report());
  return all;
}

AutoplayReport Autoplay::report() const {
  if (final_) return *final_;
  AutoplayReport r;
  r.mode = settings_.mode;
  r.level = level_;
  r.seed = settings_.seed;
  r.frames = world_.time().frame_count();
  r.coins_before = coins_read_ ? coins_before_ : profile_.get_int("total_coins", 0);
  r.coins_after = profile_.get_int("total_coins", 0);
  if (const auto* net = world_.service<VideoAdNetwork>())
    r.ads_shown = static_cast<int>(net->shown().size()) - ads_reported_;
  r.double_coins = offer_taken_;
  if (stage_ == Stage::Fight || stage_ == Stage::Results || stage_ == Stage::Done) {
    r.kills = battle_session().soldier_killed;
    r.head_shots = battle_session().head_shot_count;
  }
  if (battle_started_at_ >= 0.0) {
    const double end = battle_ended_at_ >= 0.0 ? battle_ended_at_ : world_.time().time();
    r.battle_time = end - battle_started_at_;
  }
  if (battle_ended_at_ >= 0.0) r.outcome = outcome_won_ ? "won" : "lost";
  if (timed_out_) r.outcome = "timeout";
  if (settings_.buy_upgrades) r.upgrades_bought = upgrades_bought_;
  r.skill = settings_.skill;
  r.deaths = stat_deaths_;
  r.damage_taken = stat_damage_;
  r.shots_fired = stat_shots_;
  r.hits = stat_hits_;
  return r;
}

// ---- Buttons --------------------------------------------------------------------------------

bool Autoplay::press_button(std::string_view operation, const std::optional<int>& argument) {
  auto* events = world_.service<UiEvents>();
  if (!events) return false;
  // Walked by index: a tap that loads a scene at once makes the list anew.
  for (size_t i = 0; i < lookups_.buttons().size(); ++i) {
    Button* b = lookups_.buttons()[i].get();
    if (!b || b->destroyed() || !b->object().active_in_scene()) continue;
    if (!b->can_press() || !button_has(*b, operation, argument)) continue;
    if (events->tap(b->object()).ok) return true;
  }
  return false;
}

bool Autoplay::has_button(std::string_view operation) {
  for (const Ref<Button>& ref : lookups_.buttons())
    if (const Button* b = ref.get();
        b && !b->destroyed() && button_has(*b, operation, std::nullopt))
      return true;
  return false;
}

// ---- The fight ------------------------------------------------------------------------------

Object* Autoplay::player() const {
  FPSPlayer* p = FPSPlayer::instance.get();
  return p ? &p->object() : nullptr;
}

InputControl* Autoplay::input() const {
  Object* p = player();
  return p ? p->get_component<InputControl>() : nullptr;
}

void Autoplay::release_controls() {
  intent_ = {};
  fired_last_ = false;
  if (touches_) {
    touches_->release();
    return;
  }
  InputControl* in = input();
  if (!in) return;
  in->moveX = in->moveY = 0.f;
  in->fireHold = in->zoomHold = in->jumpHold = in->sprintHold = false;
  in->grenadeHold = in->toggleCameraHold = in->leanLeftHold = in->leanRightHold = false;
}

// The crosshair: where the weapon in hand shoots from and to, else the camera's view.
bool Autoplay::view(glm::vec3& origin, glm::vec3& direction) {
  if (FPSPlayer* p = FPSPlayer::instance.get()) {
    if (PlayerWeapons* weapons = p->PlayerWeaponsComponent.get()) {
      if (WeaponBehavior* w = weapons->CurrentWeaponBehaviorComponent.get(); w && w->InHand()) {
        origin = w->AimOrigin();
        direction = w->AimDirection();
        return glm::length(direction) > 0.f;
      }
    }
  }
  Object* cam = lookups_.main_camera();
  if (!cam) return false;
  origin = cam->transform().position();
  direction = cam->transform().forward();
  return true;
}

bool Autoplay::sees(const glm::vec3& eye, const Enemy& enemy) const {
  auto* physics = world_.service<Physics>();
  Object* soldier = enemy.object.get();
  if (!physics || !soldier) return false;
  const glm::vec3 to = enemy.chest - eye;
  const float d = glm::length(to);
  if (d < 1e-3f) return true;
  const auto hit =
      physics->raycast(eye, to / d, d + 0.5f, all_but(kPlayerLayers), QueryTriggers::Ignore);
  return hit && hit->collider && is_part_of(hit->collider->object(), *soldier);
}

// The living soldiers of the other side within sight range, nearest first. One is visible
// when a ray from the camera to the chest meets that soldier before anything else (sees()).
std::vector<Autoplay::Enemy> Autoplay::look_for_enemies(const glm::vec3& camera) {
  std::vector<Enemy> out;
  NPCRegistry* registry = lookups_.npc_registry();
  if (!registry) return out;
  for (const Ref<AI>& ref : registry->Npcs) {
    AI* ai = ref.get();
    if (!ai || !ai->object().active_in_scene() || !NPCRegistry::IsHostile(ai->factionNum, 1))
      continue;
    const CharacterDamage* health = ai->CharacterDamageComponent.get();
    if (health && (health->dead || health->hitPoints <= 0.f)) continue;
    Enemy e;
    e.object = ai->object().ref();
    e.chest = ai->object().transform().position() + glm::vec3(0.f, kChestHeight, 0.f);
    e.distance = glm::length(e.chest - camera);
    if (e.distance > kSightRange) continue;
    out.push_back(e);
  }
  add_machines(camera, out);
  std::sort(out.begin(), out.end(),
            [](const Enemy& a, const Enemy& b) { return a.distance < b.distance; });
  return out;
}

// Droids, drones and vehicles: aimed at the middle of their collider. A droid still asleep
// in its activator counts too, so that the bot walks up and wakes it.
void Autoplay::add_machines(const glm::vec3& camera, std::vector<Enemy>& out) {
  const auto add = [&](Object& o) {
    Enemy e;
    e.object = o.ref();
    const Collider* c = o.get_component_in_children<Collider>();
    e.chest = c && !c->is_trigger() && o.active_in_scene()
                  ? c->bounds().center()
                  : o.transform().position() + glm::vec3(0.f, 1.f, 0.f);
    e.distance = glm::length(e.chest - camera);
    if (e.distance <= kSightRange) out.push_back(e);
  };
  // By exact type, through the world's index: a cast over every component of the scene, twice
  // a frame, was most of the bot's cost. No type derives from these two.
  for (Component* c : world_.find_components(DroidHealth::static_type(), true)) {
    const DroidHealth* droid = static_cast<const DroidHealth*>(c);
    if (!droid->dead && droid->health > 0.f && !droid->object().destroyed()) add(c->object());
  }
  for (Component* c : world_.find_components(EnemyVehicleHealth::static_type()))
    if (static_cast<const EnemyVehicleHealth*>(c)->hitPoints > 0.f) add(c->object());
}

void Autoplay::aim_at(AutoplayIntent& in, const glm::vec3& eye, const glm::vec3& forward,
                      const glm::vec3& point, float& error_degrees, float max_turn) {
  const glm::vec3 to = point - eye;
  const float yaw = yaw_of(to), pitch = pitch_of(to);
  const float yaw_error = delta_angle(yaw_of(forward), yaw);
  const float pitch_error = pitch - pitch_of(forward);
  error_degrees = std::sqrt(yaw_error * yaw_error + pitch_error * pitch_error);
  // A target crossing the view (or the bot's own side-steps) moves the aim point every frame:
  // follow that drift as well as closing the error, or the aim trails behind.
  float yaw_drift = 0.f, pitch_drift = 0.f;
  if (target_ == aimed_target_) {
    yaw_drift = delta_angle(aimed_yaw_, yaw);
    pitch_drift = pitch - aimed_pitch_;
  }
  aimed_target_ = target_;
  aimed_yaw_ = yaw;
  aimed_pitch_ = pitch;
  const float sensitivity = std::max(SmoothMouseLook::sensitivityAmt, 0.01f);
  // In third person the camera eases towards the look's angles: steering by what was asked
  // rather than by where the camera has got to keeps the aim from overshooting.
  if (const SmoothMouseLook* look = third_person_look()) {
    in.lookX = std::clamp(delta_angle(look->rotationX, yaw), -max_turn, max_turn) / sensitivity;
    in.lookY =
        std::clamp(pitch - look->rotationY - look->recoilY, -max_turn, max_turn) / sensitivity;
    return;
  }
  in.lookX = std::clamp(yaw_error * kAimGain + yaw_drift, -max_turn, max_turn) / sensitivity;
  in.lookY = std::clamp(pitch_error * kAimGain + pitch_drift, -max_turn, max_turn) / sensitivity;
}

void Autoplay::handle_weapon(AutoplayIntent& in, bool aimed, bool threatened) {
  in.fireHold = false;
  WeaponBehavior* w = weapon_in_hand();
  if (!w || w->reloading) {
    fired_last_ = false;
    return;
  }
  if (w->UsesClip() && w->bulletsLeft <= 0) {
    if (w->ammo > 0)
      in.reloadPress = true;
    else
      out_of_ammo(in);
    fired_last_ = false;
    return;
  }
  dry_since_ = -1.0;
  // Top the clip up while nobody is in sight.
  if (!threatened && w->UsesClip() && w->ammo > 0 && w->bulletsLeft * 3 < w->bulletsPerClip)
    in.reloadPress = true;
  if (aimed) {
    in.fireHold = true;
    if (!fired_last_ || w->semiAuto) in.firePress = true;
  }
  fired_last_ = aimed;
}

// The weapon in hand has neither clip nor reserve left. The HUD offers ammunition for a video
// a frame later: the bot takes it, rather than end up with a blade that cannot reach a soldier
// up a tower, and holds the gun until the video has paid it, since the ammunition goes to the
// weapon in hand. Without the offer, the next weapon.
void Autoplay::out_of_ammo(AutoplayIntent& in) {
  const double now = world_.time().unscaled_time();
  if (dry_since_ < 0.0) dry_since_ = now;
  const auto* net = world_.service<VideoAdNetwork>();
  if ((net && net->showing()) || now - ammo_asked_at_ < kOfferWait) return;
  if (press_button("double_coins_pressed")) {
    ammo_asked_at_ = now;
    return;
  }
  if (now - dry_since_ > kOfferWait) in.selectNextPress = true;
}

void Autoplay::use_medical_kit() {
  const double now = world_.time().time();
  const InGameGUI* hud = InGameGUI::instance.get();
  // The count shows on the button; with none left it would only open the store.
  if (!hud || hud->total_medic_packs <= 0 || now - medic_at_ < 3.0) return;
  if (press_button("medi_kit_pressed")) medic_at_ = now;
}

// Somewhere near that the threat's line of sight does not reach.
std::optional<glm::vec3> Autoplay::find_cover(const glm::vec3& from, const glm::vec3& threat) {
  auto* physics = world_.service<Physics>();
  auto* nav = world_.service<NavService>();
  if (!physics || !nav || !nav->has_mesh()) return std::nullopt;
  const LayerMask mask = all_but(kPlayerLayers | kSoldierLayers);
  std::optional<glm::vec3> best;
  float best_d = 1e9f;
  constexpr int kDirections = 12;
  for (float radius : {3.f, 6.f}) {
    for (int i = 0; i < kDirections; ++i) {
      const float a = glm::radians(360.f * static_cast<float>(i) / kDirections);
      const glm::vec3 probe = from + glm::vec3(std::sin(a) * radius, 0.f, std::cos(a) * radius);
      const auto on_mesh = nav->sample_position(probe, 1.5f);
      if (!on_mesh) continue;
      const glm::vec3 chest = *on_mesh + glm::vec3(0.f, 1.f, 0.f);
      if (!physics->linecast(threat, chest, mask, QueryTriggers::Ignore)) continue;
      const float d = glm::length(*on_mesh - from);
      if (d < best_d) {
        best_d = d;
        best = *on_mesh;
      }
    }
    if (best) break;
  }
  return best;
}

glm::vec3 Autoplay::choose_destination(const Enemy* target, const Enemy* seen, bool want_cover) {
  const glm::vec3 me = player()->transform().position();
  const double now = world_.time().time();
  if (want_cover && seen) {
    if (now - cover_at_ > 1.0) {
      cover_ = find_cover(me, seen->chest);
      cover_at_ = now;
    }
    if (cover_) return *cover_;
  } else {
    cover_.reset();
  }
  if (!target) return me;
  Object* t = target->object.get();
  const glm::vec3 at = t ? t->transform().position() : me;
  if (!target->visible) return approach(me, target->chest, at);
  if (target->distance > kApproachBeyond || melee_in_hand()) return at;
  if (target->distance < kBackOffWithin) {
    glm::vec3 away = me - at;
    away.y = 0.f;
    if (horizontal_length(away) > 1e-3f) return me + glm::normalize(away) * 3.f;
  }
  return me;
}

std::optional<glm::vec3> Autoplay::vantage_point(const glm::vec3& from, const glm::vec3& point) {
  const double now = world_.time().time();
  if (now - vantage_at_ < 1.0 && glm::length(point - vantage_for_) < 1.f) return vantage_;
  vantage_at_ = now;
  vantage_for_ = point;
  vantage_.reset();
  auto* physics = world_.service<Physics>();
  auto* nav = world_.service<NavService>();
  if (!physics || !nav || !nav->has_mesh()) return vantage_;
  const LayerMask mask = all_but(kPlayerLayers | kSoldierLayers);
  float best = 1e9f;
  constexpr int kDirections = 16;
  for (float radius : {6.f, 9.f, 13.f, 18.f}) {
    for (int i = 0; i < kDirections; ++i) {
      const float a = glm::radians(360.f * static_cast<float>(i) / kDirections);
      const glm::vec3 probe = point + glm::vec3(std::sin(a) * radius, 0.f, std::cos(a) * radius);
      const auto on_mesh = nav->sample_position(probe - glm::vec3(0.f, point.y, 0.f), 2.f);
      if (!on_mesh) continue;
      const glm::vec3 eye = *on_mesh + glm::vec3(0.f, kVantageEye, 0.f);
      // Short of the point: the enemy's own body is no wall.
      const glm::vec3 to = point - eye;
      const float d = glm::length(to);
      if (d < 1e-3f || physics->linecast(eye, point - to / d * 0.6f, mask, QueryTriggers::Ignore))
        continue;
      const float cost = glm::length(*on_mesh - from);
      if (cost < best) {
        best = cost;
        vantage_ = *on_mesh;
      }
    }
    if (vantage_) break;
  }
  return vantage_;
}

glm::vec3 Autoplay::approach(const glm::vec3& from, const glm::vec3& point,
                             const glm::vec3& ground) {
  const bool above = point.y - from.y > kAboveBy;
  if (!above || horizontal_length(point - from) > kVantageWithin) return ground;
  return vantage_point(from, point).value_or(ground);
}

// The mesh under a body's feet: straight down, so that the top of a crate beside it never
// passes for where it stands.
glm::vec3 Autoplay::on_mesh_below(const glm::vec3& point) const {
  glm::vec3 feet = point;
  if (auto* physics = world_.service<Physics>()) {
    if (auto hit = physics->raycast(point + glm::vec3(0.f, 0.2f, 0.f), -kUp, 4.f,
                                    all_but(kPlayerLayers | kSoldierLayers), QueryTriggers::Ignore))
      feet = hit->point;
  }
  auto* nav = world_.service<NavService>();
  if (!nav) return feet;
  return nav->sample_position(feet, 0.6f).value_or(nav->sample_position(feet, 2.5f).value_or(feet));
}

// The next point to walk to on the way, along the navigation mesh when there is one.
glm::vec3 Autoplay::next_corner(const glm::vec3& from, const glm::vec3& to) {
  auto* nav = world_.service<NavService>();
  if (!nav || !nav->has_mesh()) return to;
  const double now = world_.time().time();
  if (path_.empty() || glm::length(to - path_goal_) > 2.f || now - path_at_ > 0.75) {
    const glm::vec3 start = on_mesh_below(from);
    const glm::vec3 end = on_mesh_below(to);
    const NavPath p = nav->calculate_path(start, end);
    path_ = p.status == NavPathStatus::Invalid ? std::vector<glm::vec3>{} : p.corners;
    path_goal_ = to;
    path_at_ = now;
  }
  while (!path_.empty() && horizontal_length(path_.front() - from) < 0.7f)
    path_.erase(path_.begin());
  return path_.empty() ? to : path_.front();
}

void Autoplay::walk(AutoplayIntent& in, const glm::vec3& towards, bool strafe) {
  Object* me = player();
  const glm::vec3 pos = me->transform().position();
  const double now = world_.time().time();
  glm::vec3 wish = (now < detour_until_ ? detour_ : towards) - pos;
  wish.y = 0.f;
  if (horizontal_length(wish) > 0.5f)
    wish = glm::normalize(wish);
  else
    wish = glm::vec3(0.f);

  glm::vec3 right = me->transform().right();
  right.y = 0.f;
  glm::vec3 forward = me->transform().forward();
  forward.y = 0.f;
  if (horizontal_length(right) < 1e-3f || horizontal_length(forward) < 1e-3f) return;
  right = glm::normalize(right);
  forward = glm::normalize(forward);

  // A target that stands still is easy to hit: side-step a little, changing side now and then.
  if (now >= strafe_until_) {
    strafe_sign_ = random_.value() < 0.5f ? -1.f : 1.f;
    strafe_until_ = now + random_.range(0.6f, 1.6f);
  }
  if (strafe) wish += right * (0.6f * strafe_sign_);

  // Walking into something: hop and try the other side.
  if (horizontal_length(wish) > 0.3f) {
    if (glm::length(pos - last_position_) > 0.05f) {
      stuck_since_ = -1.0;
      last_position_ = pos;
    } else if (stuck_since_ < 0.0) {
      stuck_since_ = now;
    } else if (now - stuck_since_ > 1.0) {
      in.jumpPress = true;
      const float a = random_.range(0.f, 6.2831853f);
      detour_ = pos + glm::vec3(std::sin(a), 0.f, std::cos(a)) * 4.f;
      detour_until_ = now + 1.5;
      path_.clear();
      stuck_since_ = -1.0;
    }
  } else {
    last_position_ = pos;
    stuck_since_ = -1.0;
  }

  in.moveX = std::clamp(glm::dot(wish, right), -1.f, 1.f);
  in.moveY = std::clamp(glm::dot(wish, forward), -1.f, 1.f);
}

void Autoplay::fight() {
  InGameGUI* hud = InGameGUI::instance.get();
  if (!hud) return;
  count_battle_stats();
  if (hud->is_game_ended) {
    battle_ended_at_ = world_.time().time();
    outcome_won_ = hud->game_status;
    release_controls();
    stage_ = Stage::Results;
    return;
  }
  press_button("Hide_Mission_Panel");  // survival: the objectives panel holds the time
  InputControl* in = input();
  FPSPlayer* p = FPSPlayer::instance.get();
  if (!in || !p || !p->object().active_in_scene()) return;
  if (p->dead() || p->hitPoints <= 0.f) {
    release_controls();
    return;
  }
  glm::vec3 eye, forward;
  if (!view(eye, forward)) return;
  if (touches_ && !touch_controls_ready()) return;

  // What the screen shows is what the camera sees, wherever the gun sits; from behind the
  // robot in third person, past what stands between the camera and the robot, as the shots
  // leave level with it.
  const Object* camera = lookups_.main_camera();
  glm::vec3 sight = camera ? camera->transform().position() : eye;
  if (third_person_look())
    sight += forward * std::max(0.f, glm::dot(p->transform().position() - sight, forward));
  if (autoplay_skill_figures(settings_.skill).plays_fair) {
    fair_fight(*p, eye, forward, sight);
    return;
  }
  std::vector<Enemy> enemies = look_for_enemies(sight);
  // A sight ray is cast only for the soldiers the choice below comes to, nearest first.
  auto visible = [&](Enemy& e) {
    if (!e.looked) {
      e.visible = sees(sight, e);
      e.looked = true;
    }
    return e.visible;
  };
  const double now = world_.time().time();
  const bool melee = melee_in_hand();
  const float my_feet = p->transform().position().y;
  // A blade cannot reach a soldier up on a tower, and one the bot has been after for long
  // without a kill is out of its reach for now: fight someone else while others are left.
  auto reachable = [&](const Enemy& e) {
    if (melee && std::abs(e.chest.y - kChestHeight - my_feet) > 1.5f) return false;
    return std::none_of(given_up_.begin(), given_up_.end(),
                        [&](const GivenUp& g) { return g.enemy == e.object && now < g.until; });
  };
  Enemy* seen = nullptr;
  Enemy* nearest = nullptr;
  for (Enemy& e : enemies) {
    if (!reachable(e)) continue;
    if (!nearest) nearest = &e;
    if (visible(e)) {
      seen = &e;
      break;
    }
  }
  // A blade that reaches none of those left cannot end the battle: take the next weapon
  // (cycling passes by those the player does not have); with every gun dry, a gun all the
  // same, for the ammunition the HUD offers for a video (out_of_ammo).
  if (melee && !nearest && !enemies.empty() && now - switched_at_ > kSwitchWait) {
    intent_.selectNextPress = true;
    switched_at_ = now;
  }
  if (!nearest && !enemies.empty()) nearest = &enemies.front();
  // A blade has to be walked up to its man. Choosing afresh each frame, the camera swinging
  // round behind the turning robot hides one soldier and shows another, and the bot paces
  // between the two for ever: it keeps its man while he is within reach.
  if (melee && target_)
    for (Enemy& e : enemies)
      if (e.object == target_ && reachable(e)) {
        nearest = &e;
        seen = visible(e) ? &e : nullptr;
        break;
      }
  if (!seen && nearest && visible(*nearest)) seen = nearest;
  const Enemy* target = seen ? seen : nearest;
  const Ref<Object> chosen = target ? target->object : Ref<Object>();
  if (chosen != target_) engaged_since_ = now;
  target_ = chosen;
  if (target_ && now - engaged_since_ > kGiveUpAfter) {
    std::erase_if(given_up_, [&](const GivenUp& g) { return now >= g.until || !g.enemy; });
    given_up_.push_back({target_, now + kGiveUpFor});
    engaged_since_ = now;  // when nobody else is left it stays the target, timed afresh
  }

  float error = 180.f;
  if (target) {
    aim_at(intent_, eye, forward, target->chest, error, kMaxTurnPerFrame);
  } else {
    intent_.lookX = intent_.lookY = 0.f;
  }
  // Inside the torso's half-width at that distance, or a degree when close; a blade only
  // reaches so far.
  float tolerance =
      seen ? std::max(1.f, glm::degrees(std::atan2(0.22f, std::max(seen->distance, 0.1f)))) : 0.f;
  if (const WeaponBehavior* w = weapon_in_hand(); seen && w && w->IsMelee())
    tolerance = seen->distance <= w->meleeRange + 0.6f ? 15.f : 0.f;
  const bool aimed = seen && error <= tolerance;

  const float health = p->maximumHitPoints > 0.f ? p->hitPoints / p->maximumHitPoints : 1.f;
  if (health < kLowHealth) use_medical_kit();
  handle_weapon(intent_, aimed, seen != nullptr);

  const WeaponBehavior* w = weapon_in_hand();
  const bool reloading = w && w->reloading;
  // Cover on low health is for using a medical kit in peace: health does not come back by
  // itself, so with none left hiding only stalls the battle, out of sight of the last enemy.
  const bool kit_left = hud->total_medic_packs > 0;
  const bool want_cover = seen && ((health < kCoverHealth && kit_left) || reloading);
  const glm::vec3 goal = choose_destination(target, seen, want_cover);
  const glm::vec3 me = p->transform().position();
  const glm::vec3 step_to = horizontal_length(goal - me) > 0.5f ? next_corner(me, goal) : goal;
  walk(intent_, step_to, seen != nullptr && !cover_ && !melee);
  apply_intent(*in);
}

void Autoplay::apply_intent(InputControl& in) {
  AutoplayIntent& i = intent_;
  if (touches_) {
    touches_->apply(i, in.deviceLookScale);
  } else {
    in.moveX = i.moveX;
    in.moveY = i.moveY;
    in.lookX = i.lookX;
    in.lookY = i.lookY;
    in.fireHold = i.fireHold;
    // A press is written only when asked for: the input state drops it after one frame.
    if (i.firePress) in.firePress = true;
    if (i.reloadPress) in.reloadPress = true;
    if (i.jumpPress) in.jumpPress = true;
    if (i.selectNextPress) in.selectNextPress = true;
  }
  i.firePress = i.reloadPress = i.jumpPress = i.selectNextPress = false;
}

// The fire button stays hidden while automatic fire is on (a fresh profile); the weapon-switch
// button brings every control up, as the level starter's WeaponSitched does. The bot then
// switches round to the weapon the battle began with. Done once a battle: a canvas switched
// off for a while later (a respawn) brings its controls back by itself.
bool Autoplay::touch_controls_ready() {
  constexpr int kMostTaps = 8;
  if (controls_up_) return true;
  const bool fire_shows = touches_->showing("Fire1");
  WeaponBehavior* held = weapon_in_hand();
  if (fire_shows && (!first_weapon_ || held == first_weapon_.get())) {
    controls_up_ = true;
    return true;
  }
  if (!fire_shows && !touches_->showing("NextWeapon")) return true;  // nothing brings it up
  if (reveal_taps_ >= kMostTaps) {
    controls_up_ = true;
    return true;
  }
  if (!first_weapon_) {
    if (!held) return false;
    first_weapon_ = ref_to(*held);
  }
  if (touches_->tap("NextWeapon")) ++reveal_taps_;
  return false;
}

WeaponBehavior* Autoplay::weapon_in_hand() const {
  FPSPlayer* p = FPSPlayer::instance.get();
  PlayerWeapons* weapons = p ? p->PlayerWeaponsComponent.get() : nullptr;
  return weapons ? weapons->CurrentWeaponBehaviorComponent.get() : nullptr;
}

bool Autoplay::gun_with_rounds() const {
  FPSPlayer* p = FPSPlayer::instance.get();
  const PlayerWeapons* weapons = p ? p->PlayerWeaponsComponent.get() : nullptr;
  if (!weapons) return false;
  for (int i = 0; i < static_cast<int>(weapons->weaponOrder.size()); ++i) {
    const WeaponBehavior* w = weapons->weapon_at(i);
    if (w && w->haveWeapon && !w->IsMelee() && !w->IsGernade && (w->bulletsLeft > 0 || w->ammo > 0))
      return true;
  }
  return false;
}

bool Autoplay::melee_in_hand() const {
  const WeaponBehavior* w = weapon_in_hand();
  return w && w->IsMelee();
}

// ---- Installing and running -----------------------------------------------------------------

namespace {

class AutoplayService : public Service {
 public:
  std::unique_ptr<Autoplay> bot;
  bool on = true;
  // After every late update: what the bot writes counts for the next frame.
  void late_update(float) override {
    if (on && bot) bot->tick();
  }
  void scene_loaded() override {
    if (bot) bot->forget_lookups();
  }
};

}  // namespace

Autoplay& install_autoplay(World& world, ProfileStore& profile, const AutoplaySettings& settings) {
  auto* service = world.service<AutoplayService>();
  if (!service) service = &world.add_service<AutoplayService>();
  service->bot = std::make_unique<Autoplay>(world, profile, settings);
  service->on = true;
  return *service->bot;
}

Autoplay* find_autoplay(World& world) {
  auto* service = world.service<AutoplayService>();
  return service ? service->bot.get() : nullptr;
}

void set_autoplay_on(World& world, bool on) {
  auto* service = world.service<AutoplayService>();
  if (!service || !service->bot) return;
  if (!on && service->on) service->bot->release_controls();
  service->on = on;
}

void add_autoplay_command(Driver& driver, const AutoplaySettings& defaults) {
  driver.add_command("autoplay", [defaults](Driver& d, const Driver::Args& a) -> Driver::Status {
    constexpr const char* kUsage =
        "usage: autoplay on [campaign|survival|tdm] [LEVEL] [novice|average|expert|perfect] "
        "[touch] [buy] | off | report";
    if (a.empty()) return Driver::Status::fail(kUsage);
    if (a[0].text == "off" && a.size() == 1) {
      set_autoplay_on(d.world(), false);
      return {};
    }
    if (a[0].text == "report" && a.size() == 1) {
      Autoplay* bot = find_autoplay(d.world());
      if (!bot) return Driver::Status::fail("autoplay was never switched on");
      d.out() << bot->report().text();
      return {};
    }
    if (a[0].text != "on" || a.size() > 6) return Driver::Status::fail(kUsage);
    AutoplaySettings s = defaults;
    bool mode_given = false, level_given = false, touch_given = false, buy_given = false;
    bool skill_given = false;
    for (size_t i = 1; i < a.size(); ++i) {
      const std::string& w = a[i].text;
      const bool is_mode = w == "campaign" || w == "survival" || w == "tdm";
      const bool is_touch = w == "touch";
      const bool is_buy = w == "buy";
      AutoplaySkill skill{};
      const bool is_skill = parse_autoplay_skill(w, skill).empty();
      bool& given = is_skill   ? skill_given
                    : is_buy   ? buy_given
                    : is_touch ? touch_given
                    : is_mode  ? mode_given
                               : level_given;
      if (given) return Driver::Status::fail(kUsage);
      given = true;
      std::string error = is_touch || is_buy || is_skill ? std::string()
                          : is_mode                      ? parse_autoplay_mode(w, s)
                                                         : parse_autoplay_level(w, s);
      if (!error.empty()) return Driver::Status::fail(kUsage);
      if (is_touch) s.touch = true;
      if (is_buy) s.buy_upgrades = true;
      if (is_skill) s.skill = skill;
    }
    // Switching a bot back on keeps what it has done so far, unless it is told otherwise.
    Autoplay* bot = find_autoplay(d.world());
    if (bot && a.size() == 1) {
      set_autoplay_on(d.world(), true);
      return {};
    }
    if (!d.profile()) return Driver::Status::fail("autoplay needs a profile store");
    install_autoplay(d.world(), *d.profile(), s);
    return {};
  });
}

int run_autoplay(Engine& engine, std::optional<long long> frames, std::ostream& out,
                 const std::function<bool()>& stop) {
  Autoplay* bot = find_autoplay(engine.world());
  if (!bot) return 1;
  for (long long i = 0; !bot->finished() && (!frames || i < *frames); ++i) {
    if (stop && stop()) break;
    engine.step();
  }
  if (bot->settings().battles <= 1) {
    const AutoplayReport r = bot->report();
    out << r.text() << std::flush;
    return r.ended() ? 0 : 1;
  }
  // A run of battles: one report a battle, numbered, and success only when all were played.
  const std::vector<AutoplayReport> all = bot->reports();
  bool ended = static_cast<int>(all.size()) == bot->settings().battles;
  for (size_t i = 0; i < all.size(); ++i) {
    out << (i ? "\n" : "") << "battle: " << i + 1 << "\n" << all[i].text();
    ended = ended && all[i].ended();
  }
  out << std::flush;
  return ended ? 0 : 1;
}

}  // namespace zx
