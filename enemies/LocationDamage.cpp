/*
 * Scales each hit on one body part and hands it to the owner's CharacterDamage, then checks
 * whether that hit killed. A killing head shot is counted once per part and may start SloMoKill,
 * which changes the world's time scale. Both the routine and on_disable go through end_slo_mo, so
 * whichever comes first ends the effect.
 */
#include "enemies/LocationDamage.h"

#include "audio/voice_line.h"
#include "enemies/AI.h"
#include "enemies/CharacterDamage.h"
#include "platform/audio/audio.h"
#include "state/battle_outcomes.h"
#include "state/battle_session.h"

void LocationDamage::describe(zx::Describe<LocationDamage>& d) {
  d.field("AIComponent", &LocationDamage::AIComponent)
      .field("damageMultiplier", &LocationDamage::damageMultiplier)
      .field("damageForce", &LocationDamage::damageForce)
      .field("headShot", &LocationDamage::headShot)
      .field("headShotState", &LocationDamage::headShotState)
      .field("sloMoKillChance", &LocationDamage::sloMoKillChance)
      .field("sloMoTime", &LocationDamage::sloMoTime)
      .field("thisRigidBody", &LocationDamage::thisRigidBody);
}

void LocationDamage::awake() {
  if (!thisRigidBody)
    if (auto* body = object().get_component<zx::Rigidbody>()) thisRigidBody = zx::ref_to(*body);
  if (!AIComponent)
    if (AI* ai = object().get_component_in_parent<AI>(true)) AIComponent = zx::ref_to(*ai);
}

CharacterDamage* LocationDamage::owner_health() const {
  AI* ai = AIComponent.get();
  if (!ai) return nullptr;
  // The linked component is preferred; the search on the AI's object covers a reference left
  // unset.
  if (ai->CharacterDamageComponent) return ai->CharacterDamageComponent.get();
  return ai->object().get_component<CharacterDamage>();
}

void LocationDamage::ApplyDamage(float damage, glm::vec3 attackDir, glm::vec3 attackerPos,
                                 zx::Ref<zx::Object> attacker, bool isPlayer, bool isExplosion) {
  CharacterDamage* health = owner_health();
  if (!health) return;
  // Read before the damage is applied: going from 12 to -3 hit points is a kill, while the next
  // hit starts at -3 and is not.
  const float before = health->hitPoints;
  health->ApplyDamage(damage * damageMultiplier, attackDir, attackerPos, attacker, isPlayer,
                      isExplosion, thisRigidBody, damageForce);
  // Only the hit that kills counts, not every later hit on the corpse.
  const bool killed_now = before > 0.f && health->hitPoints <= 0.f;
  // The clip also marks the part as one that counts head shots; without it none are counted.
  if (headShot && !headShotState && killed_now && !isExplosion) count_head_shot();
}

void LocationDamage::count_head_shot() {
  headShotState = true;
  if (zx::Ref<BattleOutcomes> hud = battle_hud()) hud->head_shot();
  battle_session().head_shot_count += 1;
  say_voice_line(world(), "play_head_shot");
  if (auto* audio = world().service<zx::Audio>())
    audio->play_clip_at_point(headShot, transform().position(), 0.6f);
  // The first test keeps a chance of 0 from succeeding on a draw of exactly 0.
  if (sloMoKillChance > 0.f && world().random().value() <= sloMoKillChance)
    start_routine(SloMoKill());
}

zx::Routine LocationDamage::SloMoKill() {
  world().time().set_time_scale(kSloMoScale);
  sloMoActive_ = true;
  // Real seconds, because at scale 0.3 a wait of 1 game second would last about 3.3 real ones.
  co_await zx::wait_real_seconds(sloMoTime);
  end_slo_mo();
}

void LocationDamage::end_slo_mo() {
  if (!sloMoActive_) return;
  sloMoActive_ = false;
  // A pause or another effect that changed the scale meanwhile keeps its own.
  if (world().time().time_scale() == kSloMoScale) world().time().set_time_scale(1.f);
}

void LocationDamage::on_disable() {
  // The routine dies with the body; the game must not stay in slow motion.
  end_slo_mo();
}
