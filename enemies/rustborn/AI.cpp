/*
 * Switches a droid between an attack and a return behaviour by enabling one and disabling the
 * other. awake() collects the parts that the behaviours later reach through the accessors. Trigger
 * contact with the player leads to OnSpotted(), while OnLostTrack() makes the opposite switch when
 * a behaviour gives up the hunt. The animator's bool is separate from that choice: it says whether
 * the droid is powered up.
 */
#include "enemies/rustborn/AI.h"

#include "enemies/rustborn/AIActivator.h"
#include "enemies/rustborn/AIBehaviour.h"
#include "platform/physics/collider.h"

namespace Rustborn {

namespace {
constexpr const char* kActive = "active";
constexpr const char* kActiveState = "Base Layer.Active";
constexpr const char* kInactiveState = "Base Layer.Inactive";
}  // namespace

void AI::describe(zx::Describe<AI>& d) {
  d.field("behaviourOnSpotted", &AI::behaviourOnSpotted)
      .field("behaviourOnLostTrack", &AI::behaviourOnLostTrack)
      .field("activator", &AI::activator)
      .field("_character", &AI::_character)
      .op("OnSpotted", &AI::OnSpotted)
      .op("OnLostTrack", &AI::OnLostTrack);
}

void AI::awake() {
  // Without an assigned root the parent is taken, or this object itself when it has no parent. The
  // lookups below need _character to be set.
  if (!_character) {
    zx::Transform* parent = transform().parent();
    _character = parent ? parent->object().ref() : object().ref();
  }
  _spawnPos = transform().position();
  if (auto* a = object().get_component_in_parent<zx::Animator>(true)) _animator = zx::ref_to(*a);
  if (auto* s = object().get_component_in_parent<AISight>(true)) _sight = zx::ref_to(*s);
  _motor = _character->get_interface<IMovementMotor>();
  _weapon = _character->get_interface<IWeapon>();
  if (auto* agent = _character->get_component<zx::NavMeshAgent>()) _agent = zx::ref_to(*agent);
}

void AI::start() {
  if (behaviourOnLostTrack) behaviourOnLostTrack->set_enabled(true);
  if (behaviourOnSpotted) behaviourOnSpotted->set_enabled(false);
  // Comes last because waking the activator can run its on_enable(), which may switch the whole
  // droid off at once.
  if (activator) activator->object().set_active(true);
}

// Stops both behaviours; OnSpotted() or OnLostTrack() has to enable one again.
void AI::on_disable() {
  if (behaviourOnSpotted) behaviourOnSpotted->set_enabled(false);
  if (behaviourOnLostTrack) behaviourOnLostTrack->set_enabled(false);
}

bool AI::IsActive() const {
  return _animator && _animator->get_bool(kActive);
}

void AI::Activate(bool active) {
  if (_animator) _animator->set_bool(kActive, active);
}

// Asks for the state the animator has reached, whereas IsActive() reads the bool that requests it,
// so the two can differ during a transition.
bool AI::IsReady() const {
  return _animator && _animator->is_in_state(kActiveState);
}

bool AI::IsOffline() const {
  return _animator && _animator->is_in_state(kInactiveState);
}

bool AI::IsAttacking() const {
  return behaviourOnSpotted && behaviourOnSpotted->enabled();
}

bool AI::IsReturning() const {
  return behaviourOnLostTrack && behaviourOnLostTrack->enabled();
}

bool AI::CanSeePlayer() const {
  return _sight && _sight->playerVisible;
}

void AI::OnSpotted() {
  // Done before the early return, so a droid that is already attacking is still powered up again.
  if (!IsActive()) Activate(true);
  if (IsAttacking()) return;
  if (behaviourOnSpotted) behaviourOnSpotted->set_enabled(true);
  if (behaviourOnLostTrack) behaviourOnLostTrack->set_enabled(false);
}

void AI::OnLostTrack() {
  if (IsReturning()) return;
  if (behaviourOnLostTrack) behaviourOnLostTrack->set_enabled(true);
  if (behaviourOnSpotted) behaviourOnSpotted->set_enabled(false);
}

bool AI::IsPlayer(const zx::Collider& other) const {
  const zx::Object* player = _sight ? _sight->player.get() : nullptr;
  if (!player) return false;
  const zx::Transform& t = other.transform();
  // A collider on a child of the player counts as the player too.
  return &t == &player->transform() || t.is_child_of(player->transform());
}

void AI::on_trigger_enter(zx::Collider& other) {
  if (IsPlayer(other)) OnSpotted();
}

// Repeats the check while contact lasts, so a player still inside the trigger restarts the attack
// after OnLostTrack().
void AI::on_trigger_stay(zx::Collider& other) {
  if (IsPlayer(other)) OnSpotted();
}

}  // namespace Rustborn
