/*
 * Polls the weapon in hand every frame and shows or hides the offer panel to match its ammunition,
 * remembering which weapon the offer was made for.
 */
#include "battle/get_ammo_offer.h"

#include "platform/core/object.h"
#include "platform/core/world.h"
#include "player/FPSPlayer.h"
#include "player/PlayerWeapons.h"
#include "player/WeaponBehavior.h"
#include "state/battle_outcomes.h"

void get_ammo_offer::describe(zx::Describe<get_ammo_offer>& d) {
  d.field("offer_panel", &get_ammo_offer::offer_panel)
      .field("PlayerWeaponComponent", &get_ammo_offer::PlayerWeaponComponent);
}

WeaponBehavior* get_ammo_offer::in_hand() {
  // The lookup runs until it finds a PlayerWeapons, first below the player's weapon object and
  // then in the whole world; after that the stored reference is used.
  if (!PlayerWeaponComponent) {
    PlayerWeapons* weapons = nullptr;
    if (FPSPlayer::instance)
      if (zx::Object* w = FPSPlayer::instance->weaponObj.get())
        weapons = w->get_component_in_children<PlayerWeapons>();
    if (!weapons) weapons = world().find_object_of_type<PlayerWeapons>();
    if (weapons) PlayerWeaponComponent = zx::ref_to(*weapons);
  }
  // Read afresh on each call, so a weapon switch is noticed in the next frame.
  return PlayerWeaponComponent ? PlayerWeaponComponent->CurrentWeaponBehaviorComponent.get()
                               : nullptr;
}

void get_ammo_offer::update() {
  if (!offer_panel || battle_ended()) return;
  WeaponBehavior* weapon = in_hand();
  // A weapon without a clip (a blade) never runs dry.
  const bool dry =
      weapon && weapon->bulletsPerClip > 0 && weapon->bulletsLeft <= 0 && weapon->ammo <= 0;
  if (!dry) {
    // Switched off just when an offer stands, so the panel is not touched in every frame of normal
    // firing.
    if (offered_for_) offer_panel->set_active(false);
    offered_for_.reset();
    return;
  }
  // Already offered for this weapon: a panel closed elsewhere in the meantime is not opened again.
  if (offered_for_.get() == weapon) return;
  offered_for_ = zx::ref_to(*weapon);
  offer_panel->set_active(true);
}
