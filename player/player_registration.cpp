#include "player/player_registration.h"

#include "player/CamAndWeapAnims.h"
#include "player/CameraControl.h"
#include "player/CrossHairScale.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/GrenadeProjectile.h"
#include "player/GunSway.h"
#include "player/InputControl.h"
#include "player/Ironsights.h"
#include "player/LodoutHandler.h"
#include "player/PainFade.h"
#include "player/PlayerCharacter.h"
#include "player/PlayerWeapons.h"
#include "player/RocketProjectile.h"
#include "player/SmoothMouseLook.h"
#include "player/WeaponBehavior.h"
#include "player/WeaponEffects.h"
#include "player/WorldRecenter.h"

void register_player_components(zx::Registry& r) {
  r.add<FPSPlayer>();
  r.add<FPSRigidBodyWalker>();
  r.add<InputControl>();
  r.add<PlayerWeapons>();
  r.add<WeaponBehavior>();
  r.add<WeaponEffects>();
  r.add<CrossHairScale>();
  r.add<GrenadeProjectile>();
  r.add<RocketProjectile>();
  r.add<CamAndWeapAnims>();
  r.add<CameraControl>();
  r.add<GunSway>();
  r.add<Ironsights>();
  r.add<LodoutHandler>();
  r.add<PainFade>();
  r.add<PlayerCharacter>();
  r.add<SmoothMouseLook>();
  r.add<WorldRecenter>();
}
