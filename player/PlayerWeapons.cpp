/*
 * Turns weapon choices, cycling and grenade presses into which weapon object is active and which
 * WeaponBehavior the player component points to. Two numberings meet here: a choice indexes
 * WeaponOrderNumber, whose entry in turn indexes weaponOrder, and the Profile's "MyWeapon" stores
 * the choice. Switches go through TakeInHand, which publishes the new weapon at once, then raises
 * it directly or starts a routine that lowers the old one first. Offhand throws use a second
 * routine, and the two routine ids with offhandThrowActive keep throws and switches from
 * overlapping.
 */
#include "player/PlayerWeapons.h"

#include <algorithm>
#include <string>

#include "platform/core/world.h"
#include "platform/storage/profile_store.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/InputControl.h"
#include "player/WeaponBehavior.h"

void PlayerWeapons::describe(zx::Describe<PlayerWeapons>& d) {
  d.field("CurrentWeaponBehaviorComponent", &PlayerWeapons::CurrentWeaponBehaviorComponent)
      .field("weaponOrder", &PlayerWeapons::weaponOrder)
      .field("CalledFromWeaponNumber", &PlayerWeapons::CalledFromWeaponNumber)
      .field("WeaponOrderNumber", &PlayerWeapons::WeaponOrderNumber)
      .field("currentWeaponEquiped", &PlayerWeapons::currentWeaponEquiped)
      .field("switchTime", &PlayerWeapons::switchTime)
      .field("offhandThrowActive", &PlayerWeapons::offhandThrowActive)
      .field("WeaponInventory", &PlayerWeapons::WeaponInventory)
      .field("currentWeapon", &PlayerWeapons::currentWeapon)
      .field("lowerTime", &PlayerWeapons::lowerTime)
      .field("offhandThrowTime", &PlayerWeapons::offhandThrowTime)
      .op("StartSetup", &PlayerWeapons::StartSetup)
      .op("WeaponButtonPressed", &PlayerWeapons::WeaponButtonPressed)
      .op("NextWeaponClicked", &PlayerWeapons::NextWeaponClicked)
      .op("PreviousWeaponClicked", &PlayerWeapons::PreviousWeaponClicked)
      .op("SelectWeapon", &PlayerWeapons::SelectWeapon)
      .op("ThrowGrenade", &PlayerWeapons::ThrowGrenade);
}

void PlayerWeapons::start() {
  StartSetup();
}

void PlayerWeapons::update() {
  InputControl* in = input();
  if (!in) return;
  if (in->selectNextPress) NextWeaponClicked();
  if (in->selectPrevPress) PreviousWeaponClicked();
  // grenadeHold stays true while the button is down, so the last frame's value is kept to throw
  // once per press. It is updated even when ThrowGrenade refuses, so a refused press is not
  // retried until the button is released.
  if (in->grenadeHold && !grenade_held_) ThrowGrenade();
  grenade_held_ = in->grenadeHold;
}

void PlayerWeapons::on_disable() {
  // Routines end with the object; what they would have undone is undone here.
  switch_routine_ = {};
  // The ids must be emptied as well: a leftover switch id would make ThrowGrenade refuse until the
  // next switch.
  offhand_routine_ = {};
  offhandThrowActive = false;
  for (size_t i = 0; i < weaponOrder.size(); ++i)
    if (WeaponBehavior* w = weapon_at(static_cast<int>(i))) w->lowered = false;
}

// Looks above this object first, then under the player instance. Only a find is cached, so a
// missing InputControl is searched for again on the next call.
InputControl* PlayerWeapons::input() {
  if (!input_) {
    InputControl* found = object().get_component_in_parent<InputControl>(true);
    if (!found && FPSPlayer::instance)
      found = FPSPlayer::instance->object().get_component_in_children<InputControl>(true);
    if (found) input_ = zx::ref_to(*found);
  }
  return input_.get();
}

FPSPlayer* PlayerWeapons::player() const {
  if (FPSPlayer* p = object().get_component_in_parent<FPSPlayer>(true)) return p;
  return FPSPlayer::instance.get();
}

// Null covers a bad index, an empty slot and an object without a WeaponBehavior, so callers test
// the result and need no range checks of their own.
WeaponBehavior* PlayerWeapons::weapon_at(int index) const {
  if (index < 0 || index >= static_cast<int>(weaponOrder.size()) || !weaponOrder[index])
    return nullptr;
  return weaponOrder[index]->get_component<WeaponBehavior>();
}

void PlayerWeapons::Warn(const std::string& text) {
  world().log().once(zx::LogLevel::Warning, "PlayerWeapons on " + object().path() + ": " + text);
}

// Upgrades go first so the starting weapon is raised with its final clip, damage and ammo.
void PlayerWeapons::StartSetup() {
  ApplyUpgrades();
  zx::ProfileStore* profile = world().profile();
  if (profile && !profile->has_key("MyWeapon")) profile->set_int("MyWeapon", 0);
  int choice = profile ? profile->get_int("MyWeapon", 0) : 0;
  // Corrects choice through the reference, so it has to run before currentWeaponEquiped takes the
  // value.
  const int index = ChoiceToIndex(choice);
  currentWeaponEquiped = choice;
  if (index >= 0) TakeInHand(index, true);
  AdjustWalkerSpeed();
}

// Upgrade levels come from the Profile, which a menu of another version, or a damaged
// store, may have filled with levels this table does not have.
void PlayerWeapons::ApplyUpgrades() {
  zx::ProfileStore* profile = world().profile();
  // Row 0 is skipped, so the keys begin at "weapon_1_". The row number names the key, while
  // WeaponNumber says which weapon in weaponOrder gets the values.
  for (size_t n = 1; n < WeaponInventory.size(); ++n) {
    const WeaponInventoryProperties& upgrades = WeaponInventory[n];
    WeaponBehavior* w = weapon_at(upgrades.WeaponNumber);
    if (!w) {
      Warn("WeaponInventory[" + std::to_string(n) + "] names weapon " +
           std::to_string(upgrades.WeaponNumber) + ", which weaponOrder does not hold");
      continue;
    }
    const std::string prefix = "weapon_" + std::to_string(n) + "_";
    // Treats the stored level as an index into the table: with three entries, 5 uses entry 2 and
    // -1 uses entry 0, each with a warning. A missing key reads as level 0, so the first entry
    // still replaces the weapon's own value. Null, from an empty table, leaves that value alone.
    auto level = [&](const char* stat, const std::vector<int>& table) -> const int* {
      const std::string key = prefix + stat;
      const int asked = profile ? profile->get_int(key, 0) : 0;
      if (table.empty()) {
        if (profile && profile->has_key(key))
          Warn("\"" + key + "\" is " + std::to_string(asked) + " but the table is empty");
        return nullptr;
      }
      const int last = static_cast<int>(table.size()) - 1;
      const int used = std::clamp(asked, 0, last);
      if (used != asked)
        Warn("\"" + key + "\" is " + std::to_string(asked) + ", past the table; using " +
             std::to_string(used));
      return &table[used];
    };
    if (const int* clip = level("clipsize", upgrades.ClipSize))
      w->bulletsPerClip = w->bulletsToReload = w->bulletsLeft = *clip;
    if (const int* dmg = level("damage", upgrades.DamageList)) w->damage = *dmg;
    if (const int* ammo = level("stability", upgrades.AmmoList)) w->ammo = *ammo;
  }
}

// The weapon index for a choice number, with the choice clamped into WeaponOrderNumber;
// -1 when there is no weapon to take.
int PlayerWeapons::ChoiceToIndex(int& choice) {
  if (WeaponOrderNumber.empty()) {
    Warn("WeaponOrderNumber is empty; no weapon to select for choice " + std::to_string(choice));
    return -1;
  }
  const int last = static_cast<int>(WeaponOrderNumber.size()) - 1;
  const int used = std::clamp(choice, 0, last);
  if (used != choice)
    Warn("weapon choice " + std::to_string(choice) + " is past WeaponOrderNumber; using " +
         std::to_string(used));
  // Written back before the weapon is checked, so the caller sees the clamped choice even when the
  // result is -1.
  choice = used;
  // With WeaponOrderNumber {2, 0, 1}, a choice of 5 is clamped to 2 and gives weapon 1.
  const int index = WeaponOrderNumber[used];
  if (!weapon_at(index)) {
    Warn("WeaponOrderNumber[" + std::to_string(used) + "] is " + std::to_string(index) +
         ", which weaponOrder does not hold");
    return -1;
  }
  return index;
}

// ChoiceToIndex clamps pr in place, so the Profile receives a number that fits WeaponOrderNumber.
// When no weapon is found, nothing is stored and the weapon in hand stays.
void PlayerWeapons::WeaponButtonPressed(int pr) {
  const int index = ChoiceToIndex(pr);
  if (index < 0) return;
  if (zx::ProfileStore* profile = world().profile()) profile->set_int("MyWeapon", pr);
  currentWeaponEquiped = pr;
  TakeInHand(index, false);
  AdjustWalkerSpeed();
}

void PlayerWeapons::NextWeaponClicked() {
  Cycle(+1);
}
void PlayerWeapons::PreviousWeaponClicked() {
  Cycle(-1);
}

// Grenades are thrown from the offhand, so cycling passes them by.
void PlayerWeapons::Cycle(int step) {
  const int n = static_cast<int>(weaponOrder.size());
  if (n == 0) return;
  const int from = std::clamp(currentWeapon, 0, n - 1);
  for (int k = 1; k <= n; ++k) {
    // The second remainder keeps the index positive when stepping back: from 0 with four weapons,
    // -1 % 4 is -1, and adding 4 gives 3.
    const int i = ((from + step * k) % n + n) % n;
    WeaponBehavior* w = weapon_at(i);
    if (!w || !w->haveWeapon || w->IsGernade) continue;
    // Coming round to the current weapon means no other is usable, so no switch is started.
    if (i == currentWeapon) return;
    TakeInHand(i, false);
    StoreChoiceFor(i);
    AdjustWalkerSpeed();
    return;
  }
}

void PlayerWeapons::StoreChoiceFor(int index) {
  // Choice 0 is the default slot; a weapon's own number is the one to keep.
  const int count = static_cast<int>(WeaponOrderNumber.size());
  // The first pass searches from choice 1 up, the second only choice 0. With WeaponOrderNumber {2,
  // 0, 2}, weapon 2 is stored as choice 2, not 0. The min keeps an empty list from being read, and
  // a weapon missing from the list leaves the stored choice as it was.
  for (int pass = 0; pass < 2; ++pass)
    for (int c = pass == 0 ? 1 : 0; c < (pass == 0 ? count : std::min(1, count)); ++c)
      if (WeaponOrderNumber[c] == index) {
        currentWeaponEquiped = c;
        if (zx::ProfileStore* profile = world().profile()) profile->set_int("MyWeapon", c);
        return;
      }
}

// Takes an index into weaponOrder, not a choice number, and leaves the Profile and
// currentWeaponEquiped unchanged.
void PlayerWeapons::SelectWeapon(int index) {
  if (!weapon_at(index)) {
    Warn("no weapon " + std::to_string(index) + " in weaponOrder to select");
    return;
  }
  TakeInHand(index, false);
  AdjustWalkerSpeed();
}

// Any routine still running is stopped first; an earlier switch would otherwise wake up later and
// raise its own weapon over this one.
void PlayerWeapons::TakeInHand(int index, bool at_once) {
  for (zx::RoutineId* id : {&switch_routine_, &offhand_routine_})
    if (*id) stop_routine(*id), *id = {};
  // A stopped throw never reaches its own last lines, and ThrowGrenade would go on refusing if
  // this stayed true.
  offhandThrowActive = false;

  const int from = currentWeapon;
  currentWeapon = index;
  // The moment of the switch, not its length.
  switchTime = static_cast<float>(world().time().time());
  if (WeaponBehavior* w = weapon_at(index)) w->haveWeapon = true;
  // Published before the old weapon is down, so during lowerTime the player component already
  // points to the new one.
  PublishCurrent();

  WeaponBehavior* old = from != index ? weapon_at(from) : nullptr;
  // Lowering needs an old weapon that is showing and a routine to finish the job, and routines run
  // only while this object is active. Otherwise, or when the same weapon is taken again, it is
  // raised at once.
  const bool lower_first = !at_once && old && old->object().active_in_scene() && lowerTime > 0.f &&
                           object().active_in_scene();
  // Goes through the whole list, not just the old weapon, because a stopped throw or switch may
  // have left another one active or lowered.
  for (int i = 0; i < static_cast<int>(weaponOrder.size()); ++i) {
    if (i == index || (lower_first && i == from)) continue;
    if (WeaponBehavior* w = weapon_at(i)) {
      w->lowered = false;
      w->object().set_active(false);
    }
  }
  if (!lower_first) {
    Raise(index);
    return;
  }
  old->lowered = true;
  switch_routine_ = start_routine(SwitchRoutine(from, index));
}

void PlayerWeapons::Raise(int index) {
  if (WeaponBehavior* w = weapon_at(index)) {
    w->lowered = false;
    w->object().set_active(true);
  }
}

zx::Routine PlayerWeapons::SwitchRoutine(int from, int to) {
  // The weapons are looked up by index after the wait, as a pointer kept across it could outlive
  // its object.
  co_await zx::wait_seconds(lowerTime);
  // Emptied because the routine is about to end; a set id means a switch is under way and blocks
  // grenades.
  switch_routine_ = {};
  if (WeaponBehavior* old = weapon_at(from)) {
    old->lowered = false;
    old->object().set_active(false);
  }
  Raise(to);
}

void PlayerWeapons::PublishCurrent() {
  WeaponBehavior* w = weapon_at(currentWeapon);
  CurrentWeaponBehaviorComponent = w ? zx::ref_to(*w) : zx::Ref<WeaponBehavior>{};
  if (FPSPlayer* p = player()) {
    p->WeaponBehaviorComponent = CurrentWeaponBehaviorComponent;
    // Fills only an empty reference, so one already assigned to the player is kept.
    if (!p->PlayerWeaponsComponent) p->PlayerWeaponsComponent = zx::ref_to(*this);
  }
}

void PlayerWeapons::AdjustWalkerSpeed() {
  FPSPlayer* p = player();
  FPSRigidBodyWalker* walker = p ? p->FPSWalkerComponent.get() : nullptr;
  if (!walker) walker = object().get_component_in_parent<FPSRigidBodyWalker>(true);
  if (walker) walker->AdjustSpeed();
}

// Returns true when a grenade in hand was told to fire or an offhand throw was started, and false
// during a throw or switch or with no grenade to use.
bool PlayerWeapons::ThrowGrenade() {
  if (offhandThrowActive || switch_routine_) return false;
  WeaponBehavior* held = weapon_at(currentWeapon);
  if (held && held->IsGernade) {
    held->Fire();
    return true;
  }
  for (int i = 0; i < static_cast<int>(weaponOrder.size()); ++i) {
    WeaponBehavior* g = weapon_at(i);
    // Clip and reserve count together, so a grenade with an empty clip and one in ammo still
    // qualifies. The first match in weaponOrder wins.
    if (!g || !g->IsGernade || !g->haveWeapon || g->bulletsLeft + g->ammo <= 0) continue;
    if (!object().active_in_scene()) return false;
    offhand_routine_ = start_routine(OffhandRoutine(i));
    return true;
  }
  return false;
}

zx::Routine PlayerWeapons::OffhandRoutine(int grenade) {
  offhandThrowActive = true;
  const int held = currentWeapon;
  if (WeaponBehavior* w = weapon_at(held)) w->lowered = true;
  if (WeaponBehavior* g = weapon_at(grenade)) {
    // The grenade's object was hidden with the other weapons, so it is activated before the throw
    // is asked of it.
    g->object().set_active(true);
    g->ThrowOffhand();
  }
  co_await zx::wait_seconds(offhandThrowTime);
  offhand_routine_ = {};
  // The test keeps the routine from hiding the grenade if it is the weapon in hand.
  if (WeaponBehavior* g = weapon_at(grenade); g && grenade != currentWeapon)
    g->object().set_active(false);
  // held is the weapon lowered at the start; TakeInHand stops this routine on a switch, so no
  // newer weapon is touched here.
  if (WeaponBehavior* w = weapon_at(held)) w->lowered = false;
  offhandThrowActive = false;
}
