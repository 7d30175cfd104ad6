#include "player/FPSPlayer.h"

#include "battle/GameManager.h"
#include "battle/InGameGUI.h"
#include "enemies/NPCRegistry.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/PlayerWeapons.h"
#include "player/WeaponBehavior.h"

zx::Ref<FPSPlayer> FPSPlayer::instance;

void FPSPlayer::describe(zx::Describe<FPSPlayer>& d) {
  d.static_field("instance", &instance)
      .field("hitPoints", &FPSPlayer::hitPoints)
      .field("maximumHitPoints", &FPSPlayer::maximumHitPoints)
      .field("MyLifes", &FPSPlayer::MyLifes)
      .field("zoomed", &FPSPlayer::zoomed)
      .field("FPSWalkerComponent", &FPSPlayer::FPSWalkerComponent)
      .field("PlayerWeaponsComponent", &FPSPlayer::PlayerWeaponsComponent)
      .field("WeaponBehaviorComponent", &FPSPlayer::WeaponBehaviorComponent)
      .field("NPCRegistryComponent", &FPSPlayer::NPCRegistryComponent)
      .field("GameManagerScript", &FPSPlayer::GameManagerScript)
      .field("InGameGuiScript", &FPSPlayer::InGameGuiScript)
      .op("PainFadeCall", &FPSPlayer::PainFadeCall)
      .op("CallStart", &FPSPlayer::CallStart)
      .op("Die", &FPSPlayer::Die);
}

void FPSPlayer::ApplyDamage(float, zx::Ref<zx::Object>, bool) {}
void FPSPlayer::HealPlayer(float, bool) {}
void FPSPlayer::PainFadeCall() {}
void FPSPlayer::CallStart() {}
void FPSPlayer::Die() {}
