/*
 * Takes a soldier from hit to corpse. ApplyDamage filters the hit, may turn the AI on its
 * attacker, lowers the health and, at zero, passes on to die_by_damage. That ends in one of two
 * exclusive ways: RagDollDie, which frees the limbs in place, or Die, which swaps the soldier for
 * a replacement body. Air strikes join the same two endings, while CallDeath only records and
 * reports a death. The dead, ragdollActive, replaced_ and deathCounted flags keep these paths from
 * repeating one another. Separately, update runs the blinking spawn protection.
 */
#include "enemies/CharacterDamage.h"

#include "enemies/AI.h"
#include "enemies/EnemyDeathSystem.h"
#include "enemies/EnemyWaveSystem.h"
#include "enemies/NPCAttack.h"
#include "enemies/NPCRegistry.h"
#include "enemies/NPCSpawner.h"
#include "enemies/RemoveBody.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/scene_manager.h"
#include "player/FPSPlayer.h"
#include "player/PlayerWeapons.h"
#include "player/WeaponBehavior.h"
#include "state/battle_mode.h"
#include "state/battle_outcomes.h"
#include "state/level_layout.h"

void CharacterDamage::describe(zx::Describe<CharacterDamage>& d) {
  d.field("CanGetDamage", &CharacterDamage::CanGetDamage)
      .field("ondeath", &CharacterDamage::ondeath)
      .field("onDie", &CharacterDamage::onDie)
      .field("AIComponent", &CharacterDamage::AIComponent)
      .field("RemoveBodyComponent", &CharacterDamage::RemoveBodyComponent)
      .field("hitPoints", &CharacterDamage::hitPoints)
      .field("initialHitPoints", &CharacterDamage::initialHitPoints)
      .field("bodies", &CharacterDamage::bodies)
      .field("ragdollActive", &CharacterDamage::ragdollActive)
      .field("dieSound", &CharacterDamage::dieSound)
      .field("removeBody", &CharacterDamage::removeBody)
      .field("bodyStayTime", &CharacterDamage::bodyStayTime)
      .field("WaveSystemScript", &CharacterDamage::WaveSystemScript)
      .field("IsCompanion", &CharacterDamage::IsCompanion)
      .field("MyHead", &CharacterDamage::MyHead)
      .field("MyMesh", &CharacterDamage::MyMesh)
      .field("MyOriginalMat", &CharacterDamage::MyOriginalMat)
      .field("MyBlinkingMat", &CharacterDamage::MyBlinkingMat)
      .field("CanBlink", &CharacterDamage::CanBlink)
      .field("Counter", &CharacterDamage::Counter)
      .field("deadReplacement", &CharacterDamage::deadReplacement)
      .field("outlineObj", &CharacterDamage::outlineObj)
      .op("CallDeath", &CharacterDamage::CallDeath)
      .op("DieWithAirStrike", &CharacterDamage::DieWithAirStrike)
      .op("Die", &CharacterDamage::Die);
}

void CharacterDamage::awake() {
  // Links that are already set win; the search on the same object only fills empty ones.
  if (!AIComponent)
    if (AI* ai = object().get_component<AI>()) AIComponent = zx::ref_to(*ai);
  if (!RemoveBodyComponent)
    if (RemoveBody* rb = object().get_component<RemoveBody>())
      RemoveBodyComponent = zx::ref_to(*rb);
}

void CharacterDamage::update() {
  if (CanBlink) StartBlinkingMe();
}

// Spawn protection counts in team deathmatch alone. Companions also ignore the player and other
// companions, but a hit without an attacker, or one they deal themselves, still hurts.
bool CharacterDamage::ignores_hit(bool isPlayer, const zx::Ref<zx::Object>& attacker) const {
  if (battle_mode(world()) == BattleMode::TeamDeathmatch && !CanGetDamage) return true;
  if (hitPoints <= 0.f) return true;
  if (!IsCompanion) return false;
  if (isPlayer) return true;
  const CharacterDamage* from =
      attacker ? attacker->get_component_in_parent<CharacterDamage>(true) : nullptr;
  return from && from != this && from->IsCompanion;
}

// Retargets the AI only while neither damaged nor huntPlayer is set, so once damaged is set here
// later hits do not switch the target again. Explosions never cause it.
void CharacterDamage::turn_on_attacker(const zx::Ref<zx::Object>& attacker, bool isPlayer,
                                       bool isExplosion) {
  AI* ai = AIComponent.get();
  // With 100 initial points the threshold is 65: hits of 10 take 20 each, so the first two see 100
  // and 80, and the third, seeing 60, turns the soldier.
  if (!ai || ai->damaged || ai->huntPlayer || !attacker || isExplosion) return;
  // The health before this hit decides, so a soldier turns one hit late.
  if (!(hitPoints < 0.65f * initialHitPoints)) return;
  if (isPlayer) {
    if (ai->ignoreFriendlyFire) return;
    zx::Object* player = NPCRegistry::player_object();
    ai->target = player ? player->ref() : attacker;
    ai->targetEyeHeight = NPCRegistry::player_eye_height();
    ai->playerAttacked = true;
    // The player is no AI, so a link to an earlier AI target must not stay beside the new one.
    ai->TargetAIComponent.reset();
    ai->damaged = true;
    return;
  }
  AI* from = attacker->get_component_in_parent<AI>(true);
  // Being hit by oneself or by the same faction does not change the target.
  if (!from || from == ai || from->factionNum == ai->factionNum) return;
  ai->target = from->object().ref();
  ai->TargetAIComponent = zx::ref_to(*from);
  ai->targetEyeHeight = from->eyeHeight;
  ai->damaged = true;
}

// Needs a direct player hit from behind while the current weapon is in a melee swing; any missing
// link in the chain from player to weapon means no backstab.
bool CharacterDamage::is_backstab(bool isPlayer, bool isExplosion) const {
  const AI* ai = AIComponent.get();
  if (!isPlayer || isExplosion || !ai || !ai->playerIsBehind) return false;
  FPSPlayer* player = FPSPlayer::instance.get();
  PlayerWeapons* weapons = player ? player->PlayerWeaponsComponent.get() : nullptr;
  WeaponBehavior* weapon = weapons ? weapons->CurrentWeaponBehaviorComponent.get() : nullptr;
  return weapon && (weapon->meleeSwingDelay > 0.f || weapon->meleeActive);
}

void CharacterDamage::ApplyDamage(float damage, glm::vec3 attackDir, glm::vec3 /*attackerPos*/,
                                  zx::Ref<zx::Object> attacker, bool isPlayer, bool isExplosion,
                                  zx::Ref<zx::Rigidbody> hitBody, float bodyForce) {
  if (ignores_hit(isPlayer, attacker)) return;
  turn_on_attacker(attacker, isPlayer, isExplosion);

  // The test uses the normal factor even for a backstab. At 100 points, a damage of 10 passes it
  // and leaves 80, whereas a backstab takes 640 and drops the health below zero, which the check
  // further down treats as death.
  if (hitPoints - kHitFactor * damage > 0.f)
    hitPoints -= (is_backstab(isPlayer, isExplosion) ? kBackstabFactor : kHitFactor) * damage;
  else
    hitPoints = 0.f;
  if (AIComponent) AIComponent->attackedTime = static_cast<float>(world().time().time());
  // Must be stored before the death call, because the ragdoll takes its push direction from it.
  lastAttackDir = attackDir;

  if (hitPoints <= 0.f) die_by_damage(hitBody, bodyForce);
}

// The dead flag is set before the sound and the bindings run, so a binding that deals more damage
// cannot start a second death. The bindings come before Die, which destroys this object.
void CharacterDamage::die_by_damage(zx::Ref<zx::Rigidbody> hitBody, float bodyForce) {
  if (dead) return;
  dead = true;
  removeOutline();
  if (ondeath) ondeath->PlaySound();
  zx::run_bindings(onDie);
  stop_voice();
  // A single body or none cannot fall as a ragdoll.
  if (bodies.size() > 1)
    RagDollDie(hitBody, bodyForce);
  else
    Die();
}

// Reports a death to the battle display and the wave system without touching the body. Setting
// deathCounted first makes repeated calls harmless and also stops RagDollDie from reporting the
// same soldier again.
void CharacterDamage::CallDeath() {
  if (deathCounted) return;
  // A soldier counted dead takes no more hits.
  dead = true;
  hitPoints = 0.f;
  deathCounted = true;
  if (zx::Ref<BattleOutcomes> hud = battle_hud()) hud->enemy_died();
  if (WaveSystemScript) WaveSystemScript->EnemyDiedNew(false);
}

void CharacterDamage::DieWithAirStrike() {
  // Read first, because Die deactivates and destroys the object before the explosion effect needs
  // the place. The effect is shown even for a soldier who was already dead.
  const glm::vec3 at = transform().position();
  if (!dead) {
    dead = true;
    hitPoints = 0.f;
    zx::run_bindings(onDie);
    stop_voice();
    // Replaces the direction of any earlier hit, so the head is pushed straight up.
    lastAttackDir = zx::kUp;
    if (bodies.size() <= 1)
      Die();
    else
      RagDollDie(MyHead, 5.f);
  }
  if (WaveSystemScript) WaveSystemScript->ExplosionEffect(at);
}

// Hands the body from animation and AI over to physics, then reports the death. It tests
// ragdollActive rather than dead, since its callers have already set dead.
void CharacterDamage::RagDollDie(zx::Ref<zx::Rigidbody> hitBody, float bodyForce) {
  if (ragdollActive || replaced_) return;
  dead = true;
  AI* ai = AIComponent.get();
  if (dieSound)
    if (auto* audio = world().service<zx::Audio>())
      audio->play_clip_at_point(dieSound, transform().position());
  removeOutline();
  leave_registries();

  zx::Animator* animator = ai ? ai->AnimatorComponent.get() : nullptr;
  if (!animator) animator = object().get_component_in_children<zx::Animator>(true);
  // The animator has to stop before the limbs are freed, or it would go on posing the bones that
  // physics should move.
  if (animator) animator->set_enabled(false);
  ragdollActive = true;

  NPCAttack* gun = ai ? ai->NPCAttackComponent.get() : nullptr;
  if (!gun) gun = object().get_component<NPCAttack>();
  if (gun) {
    if (gun->muzzleFlash) gun->muzzleFlash->set_active(false);
    gun->set_enabled(false);
  }
  if (ai) {
    // Routines are stopped explicitly as well as disabling the component, so no AI behaviour still
    // in progress carries on in the corpse.
    ai->stop_all_routines();
    zx::NavMeshAgent* agent = ai->agent.get();
    if (!agent) agent = ai->object().get_component<zx::NavMeshAgent>();
    if (agent) agent->set_enabled(false);
    ai->set_enabled(false);
  }

  for (auto& body : bodies)
    if (body) {
      body->set_kinematic(false);
      body->wake_up();
    }
  const float dir_len = glm::length(lastAttackDir);
  // A near-zero direction cannot be normalised without dividing by almost nothing, so the push
  // then goes up.
  const glm::vec3 push = dir_len > 1e-4f ? lastAttackDir / dir_len : zx::kUp;
  if (hitBody && bodyForce != 0.f) start_routine(ApplyForce(hitBody, bodyForce, push));

  RemoveBody* remover = RemoveBodyComponent.get();
  if (!remover) remover = object().get_component<RemoveBody>();
  if (remover) {
    // The stay time is handed over before the remover is enabled; with removeBody off, the remover
    // is disabled and keeps its own value.
    if (removeBody) remover->bodyStayTime = bodyStayTime;
    remover->set_enabled(removeBody);
  }
  if (ai) ai->AmAttacking = false;

  // Each death is reported once. An enemy goes to the wave system with its sniper flag, a
  // companion to the starter script instead.
  if (!WaveSystemScript || deathCounted) return;
  deathCounted = true;
  if (!IsCompanion)
    WaveSystemScript->EnemyDiedNew(ai && ai->IsSniper);
  else if (WaveSystemScript->StarterScript)
    WaveSystemScript->StarterScript->companion_died();
}

zx::Routine CharacterDamage::ApplyForce(zx::Ref<zx::Rigidbody> body, float force,
                                        glm::vec3 direction) {
  // The limbs turn dynamic with the next physics step; a push before it would be lost.
  co_await zx::next_frame();
  // Checked again because the limb may have been destroyed during the frame of waiting.
  if (body) body->add_force(direction * force, zx::ForceMode::Impulse);
}

// Sets replaced_ before anything else, so neither a repeated call nor a later ragdoll can leave a
// second body. The replacement takes the soldier's pose.
void CharacterDamage::Die() {
  if (replaced_ || ragdollActive) return;
  replaced_ = true;
  dead = true;
  leave_registries();
  if (deadReplacement && world().has_scenes())
    world().scenes().instantiate(deadReplacement, transform().position(), transform().rotation());
  object().set_active(false);
  world().destroy(object());
}

// Removes the AI from the registry, falling back to the scene's own when no link is set, and from
// its spawner if it was spawned. Without an AI there is nothing to unregister.
void CharacterDamage::leave_registries() {
  AI* ai = AIComponent.get();
  if (!ai) return;
  NPCRegistry* registry = ai->NPCRegistryComponent.get();
  if (!registry) registry = NPCRegistry::scene_registry(world());
  if (registry) registry->UnregisterNPC(zx::ref_to(*ai));
  if (ai->spawned && ai->NPCSpawnerComponent)
    ai->NPCSpawnerComponent->UnregisterSpawnedNPC(zx::ref_to(*ai));
}

void CharacterDamage::stop_voice() {
  if (AIComponent && AIComponent->vocalFx) AIComponent->vocalFx->stop();
}

void CharacterDamage::removeOutline() {
  if (outlineObj) outlineObj->set_active(false);
}

void CharacterDamage::show_material(const std::shared_ptr<zx::Material>& material) {
  if (MyMesh && material) MyMesh->set_shared_material(material);
}

// Each call is one frame. Counter runs from 0 to 301, with odd values showing the blinking
// material and even ones the original; the 302nd call restores the original, lifts the protection
// and resets the counter for another round.
void CharacterDamage::StartBlinkingMe() {
  // The protection is counted in frames and ends even when there is nothing to blink.
  if (Counter <= kBlinkFrames) {
    ++Counter;
    show_material(Counter % 2 == 1 ? MyBlinkingMat : MyOriginalMat);
    return;
  }
  CanBlink = false;
  show_material(MyOriginalMat);
  CanGetDamage = true;
  Counter = 0;
}
