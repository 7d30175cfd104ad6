/*
 * Adds the player's component types to the registry that the caller passes in, one add call per
 * type. The function keeps no state of its own.
 */
#include "player/player_registration.h"

#include "player/CamAndWeapAnims.h"
#include "player/CameraControl.h"
#include "player/CrossHairScale.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/GrenadeProjectile.h"
#include "player/GunSway.h"
#include "player/HeldWeaponModel.h"
#include "player/InputControl.h"
#include "player/Ironsights.h"
#include "player/LodoutHandler.h"
#include "player/MakeCrossHairRed.h"
#include "player/PainFade.h"
#include "player/PlayerCharacter.h"
#include "player/PlayerWeapons.h"
#include "player/RobotArms.h"
#include "player/RocketProjectile.h"
#include "player/SelectedGun.h"
#include "player/SelectedRobot.h"
#include "player/SmoothMouseLook.h"
#include "player/WeaponBehavior.h"
#include "player/WeaponEffects.h"
#include "player/WorldRecenter.h"
#include "player/clip_size_controller.h"
#include "player/clip_size_manager.h"
#include "player/health_bar_controller.h"
#include "player/radial_slider_zoom.h"

// A new player component needs both its header above and a line here, since add is given the type
// itself as a template argument. Only component classes belong in the list: WeaponHits offers free
// functions and a plain struct, and WeaponInventoryProperties is a plain record that describes
// itself through describe_record, so neither has an entry.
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
  r.add<MakeCrossHairRed>();
  r.add<radial_slider_zoom>();
  r.add<RobotArms>();
  r.add<HeldWeaponModel>();
  r.add<SelectedRobot>();
  r.add<SelectedGun>();
  r.add<health_bar_controller>();
  r.add<clip_size_controller>();
  r.add<clip_size_manager>();
}
