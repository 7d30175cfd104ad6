/*
 * Turns the player's input into shots for one weapon and tracks its rounds. update lets spread,
 * kick and reload time run on, then reads the buttons and calls Fire; that passes through
 * TryShoot, which checks and sets the fire times, to Shoot, which spends a round, gives the
 * feedback and hands over to a swing, a grenade, a rocket or a raycast. Loaded rounds sit in
 * bulletsLeft and the reserve in ammo; FinishReload and, for grenades, ThrowOffhand move them
 * across. Swings and raycasts add to hits directly, while a rocket does so through its launcher
 * reference.
 */
#include "player/WeaponBehavior.h"

#include <algorithm>
#include <cmath>

#include "enemies/EnemyWaveSystem.h"
#include "platform/audio/audio_source.h"
#include "platform/core/world.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/scene/scene_manager.h"
#include "player/CrossHairScale.h"
#include "player/FPSPlayer.h"
#include "player/GrenadeProjectile.h"
#include "player/InputControl.h"
#include "player/PlayerWeapons.h"
#include "player/RocketProjectile.h"
#include "player/SmoothMouseLook.h"
#include "player/WeaponHits.h"
#include "state/battle_outcomes.h"

void WeaponBehavior::describe(zx::Describe<WeaponBehavior>& d) {
  d.field("GiveThisAmmoOnWatchAd", &WeaponBehavior::GiveThisAmmoOnWatchAd)
      .field("IsAutoZoomAllowed", &WeaponBehavior::IsAutoZoomAllowed)
      .field("IsGernade", &WeaponBehavior::IsGernade)
      .field("WaveSystem", &WeaponBehavior::WaveSystem)
      .field("MyWeight", &WeaponBehavior::MyWeight)
      .field("haveWeapon", &WeaponBehavior::haveWeapon)
      .field("ammo", &WeaponBehavior::ammo)
      .field("bulletsLeft", &WeaponBehavior::bulletsLeft)
      .field("bulletsPerClip", &WeaponBehavior::bulletsPerClip)
      .field("bulletsToReload", &WeaponBehavior::bulletsToReload)
      .field("damage", &WeaponBehavior::damage)
      .field("meleeSwingDelay", &WeaponBehavior::meleeSwingDelay)
      .field("meleeActive", &WeaponBehavior::meleeActive)
      .field("silentShots", &WeaponBehavior::silentShots)
      .field("lastFireTime", &WeaponBehavior::lastFireTime)
      .field("fpZoomForTp", &WeaponBehavior::fpZoomForTp)
      .field("readyTimeAmt", &WeaponBehavior::readyTimeAmt)
      .field("releaseTimer", &WeaponBehavior::releaseTimer)
      .field("RocketRpg", &WeaponBehavior::RocketRpg)
      .field("RocketSpawnPos", &WeaponBehavior::RocketSpawnPos)
      .field("Rocket", &WeaponBehavior::Rocket)
      .field("fireRate", &WeaponBehavior::fireRate)
      .field("semiAuto", &WeaponBehavior::semiAuto)
      .field("projectileCount", &WeaponBehavior::projectileCount)
      .field("range", &WeaponBehavior::range)
      .field("force", &WeaponBehavior::force)
      .field("reloadTime", &WeaponBehavior::reloadTime)
      .field("shotSpread", &WeaponBehavior::shotSpread)
      .field("zoomSpread", &WeaponBehavior::zoomSpread)
      .field("spreadPerShot", &WeaponBehavior::spreadPerShot)
      .field("maxSpread", &WeaponBehavior::maxSpread)
      .field("spreadRecovery", &WeaponBehavior::spreadRecovery)
      .field("recoilAmount", &WeaponBehavior::recoilAmount)
      .field("recoilSide", &WeaponBehavior::recoilSide)
      .field("recoilRecovery", &WeaponBehavior::recoilRecovery)
      .field("zoomFOV", &WeaponBehavior::zoomFOV)
      .field("meleeRange", &WeaponBehavior::meleeRange)
      .field("meleeRadius", &WeaponBehavior::meleeRadius)
      .field("projectile", &WeaponBehavior::projectile)
      .field("throwForce", &WeaponBehavior::throwForce)
      .field("throwUpward", &WeaponBehavior::throwUpward)
      .field("shotLayers", &WeaponBehavior::shotLayers)
      .field("fireSnd", &WeaponBehavior::fireSnd)
      .field("reloadSnd", &WeaponBehavior::reloadSnd)
      .field("emptySnd", &WeaponBehavior::emptySnd)
      .field("muzzleFlash", &WeaponBehavior::muzzleFlash)
      .field("muzzlePoint", &WeaponBehavior::muzzlePoint)
      .field("muzzleFlashTime", &WeaponBehavior::muzzleFlashTime)
      .field("reloading", &WeaponBehavior::reloading)
      .field("zoomed", &WeaponBehavior::zoomed)
      .field("lowered", &WeaponBehavior::lowered)
      .field("shotsFired", &WeaponBehavior::shotsFired)
      .field("recoilX", &WeaponBehavior::recoilX)
      .field("recoilY", &WeaponBehavior::recoilY)
      .op("Fire", &WeaponBehavior::Fire)
      .op("Reload", &WeaponBehavior::Reload);
}

namespace {

void play(zx::Object& o, const zx::ClipRef& clip) {
  if (clip.empty()) return;
  if (auto* source = o.get_component<zx::AudioSource>()) source->play_one_shot(clip);
}

// A direction up to `degrees` off `dir`, evenly over the cone's disc.
glm::vec3 scatter(zx::Random& rnd, glm::vec3 dir, float degrees) {
  if (degrees <= 0.f) return dir;
  // The tangent is the cone's radius one unit ahead: 5 degrees gives about 0.087, so the offset
  // added to the direction stays within that.
  const glm::vec2 d = rnd.inside_unit_circle() * std::tan(glm::radians(degrees));
  // Close to straight up or down the cross product with the up axis shrinks towards zero and could
  // not be normalized, so a fixed side axis stands in.
  const glm::vec3 side =
      std::abs(dir.y) < 0.99f ? glm::normalize(glm::cross(zx::kUp, dir)) : zx::kRight;
  const glm::vec3 up = glm::cross(dir, side);
  return glm::normalize(dir + side * d.x + up * d.y);
}

}  // namespace

PlayerWeapons* WeaponBehavior::manager() const {
  return object().get_component_in_parent<PlayerWeapons>(true);
}

InputControl* WeaponBehavior::input() {
  // A search that finds nothing is not remembered, so a control that turns up later is found on a
  // following call.
  if (!input_) {
    InputControl* found = object().get_component_in_parent<InputControl>(true);
    if (!found && FPSPlayer::instance)
      found = FPSPlayer::instance->object().get_component_in_children<InputControl>(true);
    if (found) input_ = zx::ref_to(*found);
  }
  return input_.get();
}

// With a manager above it, an enabled weapon must also be the manager's current one; without a
// manager, being enabled is enough.
bool WeaponBehavior::InHand() const {
  if (!active_and_enabled()) return false;
  PlayerWeapons* m = manager();
  return !m || m->CurrentWeaponBehaviorComponent.get() == this;
}

bool WeaponBehavior::CanFire() const {
  if (!active_and_enabled() || lowered || reloading) return false;
  // Nobody shoots once the battle is decided, nor after dying.
  if (battle_ended()) return false;
  if (const FPSPlayer* p = object().get_component_in_parent<FPSPlayer>(true);
      p && p->hitPoints <= 0.f)
    return false;
  const double now = world().time().time();
  // Two separate waits: readyAt_ is set when the weapon is raised, nextFireAt_ by the last shot or
  // dry click.
  if (now < readyAt_ || now < nextFireAt_) return false;
  // A melee weapon needs no rounds; what holds it back is the swing still under way.
  return IsMelee() ? !meleeActive : bulletsLeft > 0;
}

zx::Object& WeaponBehavior::Muzzle() const {
  return muzzlePoint ? *muzzlePoint : object();
}

zx::Ref<zx::Object> WeaponBehavior::Attacker() const {
  return player_object_for(object());
}

// Shots go where the crosshair is: along the view of the camera that carries the weapons,
// else along the weapon manager's (or the weapon's own) forward.
const zx::Transform& WeaponBehavior::View() const {
  if (auto* cam = object().get_component_in_parent<zx::Camera>(true)) return cam->transform();
  if (PlayerWeapons* m = manager()) return m->transform();
  return transform();
}

glm::vec3 WeaponBehavior::AimOrigin() const {
  return View().position();
}

glm::vec3 WeaponBehavior::AimDirection() const {
  const zx::Transform& view = View();
  // Here recoilX is the upward kick and recoilY the sideways one, the reverse of SmoothMouseLook's
  // fields of the same names. The minus sign makes a positive recoilX tilt the aim up.
  const glm::quat kick = glm::angleAxis(glm::radians(recoilY), view.up()) *
                         glm::angleAxis(glm::radians(-recoilX), view.right());
  return glm::normalize(kick * view.forward());
}

// In third person the view sits behind the player: shots and blows start level with the
// player, so that nothing between the camera and the player's back is hit.
float WeaponBehavior::ViewBehindPlayer(glm::vec3 aim) const {
  const zx::Ref<zx::Object> body = Attacker();
  if (!body) return 0.f;
  // The distance from view to player measured along the aim: a camera 3 units straight behind
  // gives 3. A player behind the view would give a negative value, which is cut to 0 so the start
  // never moves backwards.
  return std::max(0.f, glm::dot(body->transform().position() - AimOrigin(), aim));
}

void WeaponBehavior::on_enable() {
  // Raised into view: a moment passes before the first shot.
  readyAt_ = world().time().time() + readyTimeAmt;
  meleeActive = false;
}

void WeaponBehavior::on_disable() {
  // Put away mid-reload or mid-swing: nothing is left half done.
  reloading = false;
  // A swing cut off midway would otherwise leave this set, and CanFire would go on refusing. The
  // dropped reload costs no rounds, since they move only when it finishes.
  meleeActive = false;
  // With the trigger forgotten, a button still held when the weapon comes back counts as a new
  // press.
  triggerWasDown_ = false;
  zoomed = false;
}

void WeaponBehavior::update() {
  const float dt = world().time().delta_time();
  // Spread, kick and the reload deadline are handled ahead of the InHand check, so they run on
  // even while the manager has another weapon as its current one.
  currentSpread = std::max(0.f, currentSpread - spreadRecovery * dt);
  recoilX = zx::move_towards(recoilX, 0.f, recoilRecovery * dt);
  recoilY = zx::move_towards(recoilY, 0.f, recoilRecovery * dt);
  if (reloading && world().time().time() >= reloadEndsAt_) FinishReload();

  if (!InHand()) return;
  InputControl* in = input();
  if (!in) return;
  if (in->reloadPress) Reload();
  // The sights (the player core's) own the view; the weapon only steadies its aim.
  const FPSPlayer* p = FPSPlayer::instance.get();
  // A zoomFOV of 0 marks a weapon without sights: zoomed stays false and its shots use shotSpread.
  zoomed = zoomFOV > 0.f && (p ? p->zoomed : in->zoomHold);

  const bool trigger = in->firePress || in->fireHold || (IsMelee() && in->meleePress);
  // The comparison with the last frame catches a hold that comes without a press. If fireHold
  // lasts three frames, only the first is fresh; the other two fire an automatic weapon but not a
  // semi-automatic one.
  const bool fresh =
      in->firePress || (trigger && !triggerWasDown_) || (IsMelee() && in->meleePress);
  triggerWasDown_ = trigger;
  // A thrown weapon and a semi-automatic one take one press per shot.
  if (fresh || (trigger && !semiAuto && !IsGernade)) Fire();
}

void WeaponBehavior::Fire() {
  // A refused shot needs no answer while rounds are left, since the weapon is only waiting, or
  // while a reload runs. Only an empty clip goes on to reload from the reserve or to click.
  if (TryShoot(false) || !UsesClip() || bulletsLeft > 0 || reloading) return;
  if (ammo > 0) {
    Reload();
    return;
  }
  // Dry: a click at the fire rate, not every frame.
  const double now = world().time().time();
  if (active_and_enabled() && now >= nextFireAt_) {
    play(object(), emptySnd);
    nextFireAt_ = now + fireRate;
  }
}

bool WeaponBehavior::ThrowOffhand() {
  if (!IsGernade) return false;
  // The next grenade comes straight from the belt: there is no clip to reload by hand.
  if (bulletsLeft <= 0 && ammo > 0) {
    // With a clip of 1 and 3 in reserve, one grenade is loaded and 2 remain. The inner max still
    // loads one when bulletsPerClip is 0.
    const int loaded = std::min(ammo, std::max(1, bulletsPerClip));
    bulletsLeft += loaded;
    ammo -= loaded;
  }
  return TryShoot(true);
}

bool WeaponBehavior::TryShoot(bool ignore_ready) {
  // An offhand throw skips the checks on lowered, reloading, the player's hit points and both
  // waits, because the grenade need not be the weapon in hand. It still needs an enabled weapon, a
  // round and an undecided battle.
  if (ignore_ready ? !active_and_enabled() || bulletsLeft <= 0 || battle_ended() : !CanFire())
    return false;
  const double now = world().time().time();
  // Fire held without a break keeps an even rate whatever the frame time (the part of a frame
  // a shot came late is carried over); after any pause the count starts afresh.
  const bool held_on = now - nextFireAt_ <= world().time().delta_time() + 1e-6;
  // With a fireRate of 0.1 and a shot due at 1.00 but fired at 1.01 in a 0.016 s frame, the next
  // is due at 1.10, not 1.11. A shot at 3.00 after a pause sets 3.10.
  nextFireAt_ = (held_on ? nextFireAt_ : now) + fireRate;
  Shoot();
  return true;
}

void WeaponBehavior::Shoot() {
  lastFireTime = static_cast<float>(world().time().time());
  ++shotsFired;
  if (UsesClip()) --bulletsLeft;
  // Feedback comes before the shot is cast, so the spread it adds already counts for this one:
  // shotSpread 1 with spreadPerShot 0.5 scatters the first shot up to 1.5 degrees, if maxSpread
  // allows it.
  ShotFeedback();

  if (IsMelee())
    start_routine(MeleeSwing());
  else if (IsGernade)
    ThrowGrenade();
  else if (RocketRpg)
    LaunchRocket();
  else
    FireHitscan();

  // The last round out starts the reload without a button press. This comes after the shot, so the
  // round just fired is already counted.
  if (UsesClip() && bulletsLeft <= 0 && ammo > 0) Reload();
}

void WeaponBehavior::ShotFeedback() {
  if (CrossHairScale::instance) CrossHairScale::instance->SetCrossHairDuringShooting();
  play(object(), fireSnd);
  // The flash is made a child of the muzzle, so it moves with the weapon until muzzleFlashTime
  // removes it.
  if (!muzzleFlash.empty() && world().has_scenes()) {
    zx::Object& at = Muzzle();
    if (zx::Object* flash = world().scenes().instantiate(
            muzzleFlash, at.transform().position(), at.transform().rotation(), &at.transform()))
      world().destroy(*flash, muzzleFlashTime);
  }
  if (!IsMelee() && !IsGernade) {
    const float side = world().random().range(-recoilSide, recoilSide);
    // The look turns the view, and the aim with it; without one the weapon bends its own aim.
    if (SmoothMouseLook* look = object().get_component_in_parent<SmoothMouseLook>(true)) {
      // The look takes yaw first and pitch second, hence the sideways kick leads here.
      look->AddRecoil(side, recoilAmount);
    } else {
      recoilX += recoilAmount;
      recoilY += side;
    }
    // maxSpread limits only what repeated shots add; the weapon's base spread comes on top of it
    // in FireHitscan.
    currentSpread = std::min(maxSpread, currentSpread + spreadPerShot);
  }
}

void WeaponBehavior::FireHitscan() {
  auto* physics = world().service<zx::Physics>();
  if (!physics) return;
  const glm::vec3 aim = AimDirection();
  const glm::vec3 origin = AimOrigin() + aim * ViewBehindPlayer(aim);
  const float spread = (zoomed ? zoomSpread : shotSpread) + currentSpread;
  PlayerHit shot;
  shot.damage = damage;
  shot.force = force;
  shot.attackerPos = origin;
  shot.attacker = Attacker();
  bool struck = false;  // one hit a shot, however many pellets strike
  // Every pellet scatters on its own and carries the full damage, so 8 pellets of 10 carry 80
  // between them. A projectileCount of 0 still fires one.
  for (int i = 0; i < std::max(1, projectileCount); ++i) {
    shot.direction = scatter(world().random(), aim, spread);
    // The range counts from the moved origin, so a camera behind the player does not shorten the
    // reach. apply_player_hit stands left of the || because, the other way round, pellets after
    // the first success would deal nothing.
    if (auto hit =
            physics->raycast(origin, shot.direction, range, shotLayers, zx::QueryTriggers::Ignore))
      struck = apply_player_hit(world(), *hit, shot) || struck;
  }
  if (struck) ++hits;
}

zx::Routine WeaponBehavior::MeleeSwing() {
  // Blocks CanFire for the whole swing. With a fireRate of 0.8 and a meleeSwingDelay of 0.3, the
  // blow lands at 0.3 s and the flag clears at about 0.8 s.
  meleeActive = true;
  co_await zx::wait_seconds(meleeSwingDelay);
  if (auto* physics = world().service<zx::Physics>()) {
    // The aim is read after the delay, so the blow goes where the player looks as it lands, not
    // where the swing began.
    const glm::vec3 dir = AimDirection();
    const glm::vec3 origin = AimOrigin() + dir * ViewBehindPlayer(dir);
    PlayerHit blow;
    blow.damage = damage;
    blow.force = force;
    blow.type = DamageType::Melee;
    blow.direction = dir;
    blow.attackerPos = origin;
    blow.attacker = Attacker();
    if (auto hit = physics->sphere_cast(origin, meleeRadius, dir, meleeRange, shotLayers,
                                        zx::QueryTriggers::Ignore))
      if (apply_player_hit(world(), *hit, blow)) ++hits;
  }
  // The arm comes back before the next swing.
  co_await zx::wait_seconds(std::max(0.f, fireRate - meleeSwingDelay));
  meleeActive = false;
}

void WeaponBehavior::ThrowGrenade() {
  releaseTimer = static_cast<float>(world().time().time());
  if (projectile.empty() || !world().has_scenes()) return;
  zx::Object& from = RocketSpawnPos ? *RocketSpawnPos : Muzzle();
  const glm::vec3 dir = AimDirection();
  zx::Object* g =
      world().scenes().instantiate(projectile, from.transform().position(), zx::look_rotation(dir));
  if (!g) return;
  if (auto* grenade = g->get_component<GrenadeProjectile>()) {
    grenade->attacker = Attacker();
    grenade->launcher = zx::ref_to(*this);
    // The weapon's damage carries its upgrades; the template's is a fallback.
    if (damage > 0) grenade->explosionDamage = static_cast<float>(damage);
  }
  // throwForce and throwUpward act as speeds, since the velocity is set outright and mass plays no
  // part: a level throw with 12 and 3 leaves at 12 forward and 3 up.
  if (auto* body = g->get_component<zx::Rigidbody>())
    body->set_velocity(dir * throwForce + zx::kUp * throwUpward);
}

void WeaponBehavior::LaunchRocket() {
  if (Rocket.empty() || !world().has_scenes()) return;
  zx::Object& from = RocketSpawnPos ? *RocketSpawnPos : Muzzle();
  // The rocket starts at the weapon but takes the view's direction, so it flies parallel to the
  // line of sight rather than exactly along it.
  const glm::vec3 dir = AimDirection();
  zx::Object* r =
      world().scenes().instantiate(Rocket, from.transform().position(), zx::look_rotation(dir));
  if (!r) return;
  if (auto* rocket = r->get_component<RocketProjectile>()) {
    // A damage of 0 leaves the explosion value of the rocket's own template in place.
    if (damage > 0) rocket->explosionDamage = static_cast<float>(damage);
    rocket->launcher = zx::ref_to(*this);
    // Launching here names the shooter before the rocket moves; its start then finds it flying and
    // only sets the lifeTime timer.
    rocket->Launch(Attacker());
  }
}

void WeaponBehavior::Reload() {
  if (!UsesClip() || reloading || ammo <= 0 || bulletsLeft >= bulletsPerClip) return;
  if (!active_and_enabled()) return;
  // No rounds move yet. update calls FinishReload once reloadEndsAt_ has passed, and until then
  // CanFire refuses.
  reloading = true;
  reloadEndsAt_ = world().time().time() + reloadTime;
  play(object(), reloadSnd);
}

void WeaponBehavior::FinishReload() {
  // Cleared first, because the Reload at the end would turn back while it is still set.
  reloading = false;
  const int room = bulletsPerClip - bulletsLeft;
  const int step = bulletsToReload > 0 ? bulletsToReload : bulletsPerClip;
  // The smallest of free room, step and reserve is loaded: a clip of 30 holding 12, with 10 in
  // reserve and bulletsToReload 0, has room 18 and step 30, so it takes 10 and ends at 22. The
  // outer max keeps an overfull clip from giving rounds back.
  const int loaded = std::max(0, std::min({room, step, ammo}));
  bulletsLeft += loaded;
  ammo -= loaded;
  // A weapon that loads a few rounds at a time carries on until the clip is full.
  if (bulletsLeft < bulletsPerClip && ammo > 0 && step < room) Reload();
}
