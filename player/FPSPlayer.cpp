/*
 * Keeps the player's health and carries out what follows from losing it, and passes the use key on
 * as an order to a friendly soldier. Damage comes in through ApplyDamage(), which ends either in
 * an instant respawn in survival battles or in Die(). dead_ then blocks damage, healing and orders
 * until CallStart() sets the health up again. Links to the rest of the scene are filled by
 * find_links(), which the methods that need them call again first, since some objects appear after
 * the player.
 */
#include "player/FPSPlayer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "enemies/AI.h"
#include "enemies/CharacterDamage.h"
#include "enemies/NPCRegistry.h"
#include "enemies/WaypointGroup.h"
#include "platform/audio/audio.h"
#include "platform/core/world.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/scene_manager.h"
#include "platform/storage/profile_store.h"
#include "platform/ui/image.h"
#include "player/CameraControl.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/InputControl.h"
#include "player/LodoutHandler.h"
#include "player/PainFade.h"
#include "player/PlayerWeapons.h"
#include "player/SmoothMouseLook.h"
#include "player/WeaponBehavior.h"
#include "state/battle_mode.h"
#include "state/level_layout.h"

zx::Ref<FPSPlayer> FPSPlayer::instance;

namespace {

// Only half of the incoming damage is taken off: a hit of 30 costs 15 points.
constexpr float kDamageScale = 0.5f;
constexpr float kPainFadeLength = 0.75f;
constexpr float kRespawnFadeLength = 1.5f;

template <class T>
void link(zx::Ref<T>& field, T* found) {
  if (!field && found) field = zx::ref_to(*found);
}

// Asks for the battle's answerer only while the link is empty, and stores the object behind the
// interface, because the field holds a plain object.
void link(zx::Ref<zx::Object>& field, zx::Ref<BattleOutcomes> (*answerer)()) {
  if (field) return;
  if (const zx::Ref<BattleOutcomes> a = answerer())
    if (zx::Object* o = object_of(*a)) field = o->ref();
}

// A spawning point is taken while a living soldier walks the route below it.
bool route_taken(zx::Object& point) {
  // A point with no route, or a route with no target, is free. A target without a health component
  // counts as living, so its point is taken.
  WaypointGroup* route = point.get_component_in_children<WaypointGroup>(true);
  if (!route || !route->target) return false;
  const CharacterDamage* health = route->target->get_component_in_children<CharacterDamage>(true);
  return !health || health->hitPoints > 0.f;
}

}  // namespace

void FPSPlayer::describe(zx::Describe<FPSPlayer>& d) {
  d.static_field("instance", &instance)
      .field("hitPoints", &FPSPlayer::hitPoints)
      .field("maximumHitPoints", &FPSPlayer::maximumHitPoints)
      .field("MyLifes", &FPSPlayer::MyLifes)
      .field("zoomed", &FPSPlayer::zoomed)
      .field("removePrefabRoot", &FPSPlayer::removePrefabRoot)
      .field("weaponObj", &FPSPlayer::weaponObj)
      .field("crosshairUiObj", &FPSPlayer::crosshairUiObj)
      .field("MyDeathReplyCam", &FPSPlayer::MyDeathReplyCam)
      .field("StartingPointforDeathCam", &FPSPlayer::StartingPointforDeathCam)
      .field("DieCam", &FPSPlayer::DieCam)
      .field("DeathParticlePrefab", &FPSPlayer::DeathParticlePrefab)
      .field("CameraControlComponent", &FPSPlayer::CameraControlComponent)
      .field("FPSWalkerComponent", &FPSPlayer::FPSWalkerComponent)
      .field("PlayerWeaponsComponent", &FPSPlayer::PlayerWeaponsComponent)
      .field("WeaponBehaviorComponent", &FPSPlayer::WeaponBehaviorComponent)
      .field("NPCRegistryComponent", &FPSPlayer::NPCRegistryComponent)
      .field("GameManagerScript", &FPSPlayer::GameManagerScript)
      .field("InGameGuiScript", &FPSPlayer::InGameGuiScript)
      .field("LoadOutHandlerScript", &FPSPlayer::LoadOutHandlerScript)
      .field("HealthBar", &FPSPlayer::HealthBar)
      .field("painFadeObj", &FPSPlayer::painFadeObj)
      .field("painFadeComponent", &FPSPlayer::painFadeComponent)
      .field("PainColor", &FPSPlayer::PainColor)
      .field("levelLoadFadeObj", &FPSPlayer::levelLoadFadeObj)
      .field("levelLoadFadeRef", &FPSPlayer::levelLoadFadeRef)
      .field("painSound", &FPSPlayer::painSound)
      .field("dieSound", &FPSPlayer::dieSound)
      .field("useDistance", &FPSPlayer::useDistance)
      .field("useLayers", &FPSPlayer::useLayers)
      .op("PainFadeCall", &FPSPlayer::PainFadeCall)
      .op("CallStart", &FPSPlayer::CallStart)
      .op("Die", &FPSPlayer::Die)
      .op("UseAction", &FPSPlayer::UseAction);
}

bool FPSPlayer::team_deathmatch(const zx::World& world) {
  return battle_mode(world) == BattleMode::TeamDeathmatch;
}

bool FPSPlayer::survival_battle(const zx::World& world) {
  return battle_mode(world) == BattleMode::Survival;
}

// The instance is set here, before start(), and the links get a first try that start() repeats.
// Without a profile MyLifes keeps the value it has.
void FPSPlayer::awake() {
  instance = zx::ref_to(*this);
  if (const zx::ProfileStore* profile = world().profile())
    MyLifes = profile->get_int("PlayerLives", 1);
  find_links();
}

void FPSPlayer::start() {
  find_links();
  start_setup();
}

// Scene objects may wake after the player, so empty links are looked for again later; a set
// link is never looked for again, so hits cost no search of the scene.
void FPSPlayer::find_links() {
  link(FPSWalkerComponent, object().get_component<FPSRigidBodyWalker>());
  link(PlayerWeaponsComponent, object().get_component_in_children<PlayerWeapons>(true));
  // The open battle's controller and HUD, when the scene names none.
  link(GameManagerScript, battle_controller);
  link(InGameGuiScript, battle_hud);
  if (!NPCRegistryComponent)
    if (zx::Object* npc = world().find("NPC Manager"))
      link(NPCRegistryComponent, npc->get_component<NPCRegistry>());
  if (!LoadOutHandlerScript)
    link(LoadOutHandlerScript, world().find_object_of_type<LodoutHandler>(true));
  // A camera under the player is preferred; the whole scene is searched only if there is none.
  link(CameraControlComponent, object().get_component_in_children<CameraControl>(true));
  if (!CameraControlComponent)
    link(CameraControlComponent, world().find_object_of_type<CameraControl>());
  if (!painFadeComponent && painFadeObj)
    link(painFadeComponent, painFadeObj->get_component<PainFade>());
  if (!levelLoadFadeRef && levelLoadFadeObj)
    link(levelLoadFadeRef, levelLoadFadeObj->get_component<PainFade>());
}

void FPSPlayer::start_setup() {
  float armour = 100.f;
  if (const zx::ProfileStore* profile = world().profile())
    armour = profile->get_float("PlayerArmour", 100.f);
  // Must come before the max below: std::max returns a NaN given as its first argument, and
  // infinite health would never run out.
  if (!std::isfinite(armour)) armour = 100.f;
  // Armour can only raise the health above 100: 150 gives 150, while 60 still gives 100.
  maximumHitPoints = hitPoints = std::max(armour, 100.f);
  dead_ = false;
  show_health();
}

// Looked up on first use and then kept; while the component is absent each call looks again.
InputControl* FPSPlayer::input() {
  if (!input_)
    if (auto* in = object().get_component<InputControl>()) input_ = zx::ref_to(*in);
  return input_.get();
}

void FPSPlayer::update() {
  if (const InputControl* in = input(); in && in->usePress) UseAction();
}

// Returns true only when a soldier was given the order.
bool FPSPlayer::UseAction() {
  if (dead_ || hitPoints <= 0.f) return false;
  find_links();
  auto* physics = world().service<zx::Physics>();
  const CameraControl* control = CameraControlComponent.get();
  if (!physics || !control) return false;
  // The crosshair is the middle of the view; in third person the view sits behind the player,
  // so the reach counts from the player.
  const zx::Transform& view = control->transform();
  const glm::vec3 aim = view.forward();
  // The distance from the view to the player along the aim: with the camera 4 behind him, the ray
  // starts 4 further on. The lower bound of 0 keeps it from starting behind the view.
  const float behind = std::max(0.f, glm::dot(transform().position() - view.position(), aim));
  const auto hit = physics->raycast(view.position() + aim * behind, aim, useDistance, useLayers,
                                    zx::QueryTriggers::Ignore);
  if (!hit || !hit->collider) return false;
  // The ray may hit the collider of a body part, so the brain is looked for up the hierarchy.
  AI* soldier = hit->collider->object().get_component_in_parent<AI>();
  // A fallen soldier's brain is switched off; only the living take orders.
  if (!soldier || !soldier->active_and_enabled() || soldier->factionNum != 1) return false;
  soldier->CommandNPC();
  return true;
}

void FPSPlayer::show_health() const {
  // A maximum of 0 shows an empty bar instead of dividing by zero.
  if (HealthBar)
    HealthBar->set_fill_amount(maximumHitPoints > 0.f ? hitPoints / maximumHitPoints : 0.f);
}

void FPSPlayer::play_sound(const zx::ClipRef& clip) const {
  if (clip.empty()) return;
  if (auto* audio = world().service<zx::Audio>())
    audio->play_clip_at_point(clip, transform().position());
}

void FPSPlayer::ApplyDamage(float damage, zx::Ref<zx::Object>, bool) {
  // Zero, negative and non-finite damage is dropped, so a hit can neither heal nor turn the health
  // into NaN.
  if (dead_ || hitPoints <= 0.f || !std::isfinite(damage) || damage <= 0.f) return;
  if (team_deathmatch(world())) {
    find_links();
    // In team deathmatch the loadout handler can switch damage off; without a handler hits count.
    if (LoadOutHandlerScript && !LoadOutHandlerScript->PlayerCanGetDamage) return;
  }
  const float before = hitPoints;
  hitPoints -= damage * kDamageScale;
  PainFadeCall();
  play_sound(painSound);
  // Less than one point left counts as destroyed: 10 points and a hit of 18.5 leave 0.75, which
  // ends the life.
  if (hitPoints >= 1.f) {
    damageTaken += before - hitPoints;
    show_health();
    return;
  }
  // Set before Die() is reached, so that Die() adds nothing more to damageTaken. Only the points
  // that were left are counted: a hit of 100 on 10 points adds 10, not 50.
  hitPoints = 0.f;
  damageTaken += before;
  show_health();
  // Survival skips Die() altogether, so the loss is counted here; in the other modes Die() counts
  // it.
  if (survival_battle(world())) {
    ++timesDestroyed;
    respawn_in_survival();
  } else
    object().send_message("Die");
}

void FPSPlayer::HealPlayer(float healAmt, bool) {
  // Healing can't bring a destroyed player back; that takes CallStart() or the survival respawn.
  if (hitPoints < 1.f || dead_ || !std::isfinite(healAmt)) return;
  hitPoints = std::min(hitPoints + healAmt, maximumHitPoints);
  show_health();
}

void FPSPlayer::PainFadeCall() {
  if (!active_and_enabled()) return;
  find_links();
  zx::Color color = PainColor;
  // Adds a random share of up to 0.1 to the opacity, so that repeated hits don't look alike.
  color.a = PainColor.a + world().random().range(0, 1000) / 1000.f * 0.1f;
  if (painFadeObj) {
    // Switching the object off first makes it start over even if the last pain fade is still
    // showing.
    painFadeObj->set_active(false);
    painFadeObj->set_active(true);
  }
  if (painFadeComponent) painFadeComponent->FadeIn(color, kPainFadeLength);
}

// Undoes Die(): both death cameras go off, and start_setup() refills the health and clears dead_.
void FPSPlayer::CallStart() {
  if (MyDeathReplyCam) MyDeathReplyCam->set_active(false);
  if (DieCam) DieCam->set_active(false);
  start_setup();
}

void FPSPlayer::Die() {
  // A second call for the same death does nothing, so the counters and the battle's listeners get
  // it once.
  if (dead_) return;
  dead_ = true;
  // Health is still left when Die() is called directly rather than through ApplyDamage(), and it
  // counts as damage taken.
  damageTaken += std::max(hitPoints, 0.f);
  ++timesDestroyed;
  hitPoints = 0.f;
  find_links();
  if (DieCam) DieCam->set_active(true);
  if (!DeathParticlePrefab.empty() && world().has_scenes())
    world().scenes().instantiate(DeathParticlePrefab, transform().position(),
                                 transform().rotation());
  play_sound(dieSound);
  // Clears the walker's input so that a key held at the moment of death doesn't keep it moving.
  if (FPSWalkerComponent) FPSWalkerComponent->ZeroInput();
  stop_all_routines();
  if (painFadeComponent) painFadeComponent->StopFade();
  if (levelLoadFadeRef) levelLoadFadeRef->StopFade();
  // Told last, when health, counters and fades are already in their final state for this death.
  peers_.tell(GameManagerScript, InGameGuiScript, [](BattleOutcomes& o) { o.player_died(); });
}

// The HUD's level starter, else the one found once in the scene.
const LevelLayout* FPSPlayer::starter() const {
  if (zx::Ref<LevelLayout> level = battle_level()) return level.get();
  // The search of the scene runs only while no starter has been found; the one found is kept for
  // later respawns.
  if (!starter_) starter_ = world().find_interface<LevelLayout>();
  return starter_.get();
}

// One shuffled pass over the points: the first free one, else the last one looked at.
zx::Object* FPSPlayer::free_spawning_point() const {
  const LevelLayout* gs = starter();
  if (!gs) return nullptr;
  std::vector<zx::Object*> points;
  for (const auto& p : gs->spawning_points())
    if (p) points.push_back(p.get());
  // Swaps each place, from the last down, with a random one at or before it, which makes all
  // orders equally likely. The upper bound i is never drawn, so the index stays in range.
  for (size_t i = points.size(); i > 1; --i)
    std::swap(points[i - 1], points[world().random().range(0, static_cast<int>(i))]);
  for (zx::Object* p : points)
    if (!route_taken(*p)) return p;
  return points.empty() ? nullptr : points.back();
}

void FPSPlayer::respawn_in_survival() {
  find_links();
  if (levelLoadFadeRef) levelLoadFadeRef->FadeIn(zx::Color::black(), kRespawnFadeLength);
  // With no spawning point the player stays where he is, but his health is still refilled below.
  if (zx::Object* point = free_spawning_point()) {
    transform().set_position_and_rotation(point->transform().position(), glm::quat(1, 0, 0, 0));
    // Stops the old motion, so that a fall or a run doesn't go on at the new place.
    if (auto* body = object().get_component<zx::Rigidbody>()) body->set_velocity(glm::vec3(0.f));
    // The body was just turned to face yaw 0, and the look has to agree or it would turn it back
    // to the old heading.
    if (auto* look = object().get_component_in_children<SmoothMouseLook>(true)) look->ResetYaw(0.f);
    // Called after the move, so that the walker takes its new position as the starting point.
    if (FPSWalkerComponent) FPSWalkerComponent->Teleported();
  }
  hitPoints = maximumHitPoints;
  show_health();
}
