#pragma once

#include "platform/scene/describe.h"

class FPSRigidBodyWalker;
class PlayerWeapons;
class WeaponBehavior;
class NPCRegistry;
class GameManager;
class InGameGUI;

// The player core: health, lives, damage and death.
class FPSPlayer : public zx::Component {
  ZX_COMPONENT(FPSPlayer)
 public:
  static zx::Ref<FPSPlayer> instance;

  float hitPoints = 100.f;
  float maximumHitPoints = 100.f;
  int MyLifes = 1;
  bool zoomed = false;

  zx::Ref<FPSRigidBodyWalker> FPSWalkerComponent;
  zx::Ref<PlayerWeapons> PlayerWeaponsComponent;
  zx::Ref<WeaponBehavior> WeaponBehaviorComponent;
  zx::Ref<NPCRegistry> NPCRegistryComponent;
  zx::Ref<GameManager> GameManagerScript;
  zx::Ref<InGameGUI> InGameGuiScript;

  void ApplyDamage(float damage, zx::Ref<zx::Object> attacker = {}, bool isMeleeAttack = false);
  void HealPlayer(float healAmt, bool isHungryThirsty = false);
  void PainFadeCall();
  void CallStart();
  void Die();
};
