#include "player/player_registration.h"

#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/InputControl.h"
#include "player/PlayerWeapons.h"
#include "player/WeaponBehavior.h"
#include "player/WeaponEffects.h"

void register_player_components(zx::Registry& r) {
  r.add<FPSPlayer>();
  r.add<FPSRigidBodyWalker>();
  r.add<InputControl>();
  r.add<PlayerWeapons>();
  r.add<WeaponBehavior>();
  r.add<WeaponEffects>();
}
