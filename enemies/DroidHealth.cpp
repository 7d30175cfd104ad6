#include "enemies/DroidHealth.h"

#include "enemies/CharacterDamage.h"
#include "enemies/EnemyTopScores.h"
#include "enemies/rustborn/AI.h"
#include "enemies/rustborn/DroidDestroyer.h"
#include "platform/core/world.h"
#include "platform/scene/scene_manager.h"

namespace Rustborn {

void DroidHealth::describe(zx::Describe<DroidHealth>& d) {
  describe_health(d);
  d.field("debris", &DroidHealth::debris)
      .field("score", &DroidHealth::score)
      .field("_ai", &DroidHealth::_ai)
      .field("_char", &DroidHealth::_char);
}

// The link is made here, not when the droid starts: the health disables itself while it is
// created, so a start would never run.
void DroidHealth::awake() {
  Health::awake();
  if (!_char) {
    CharacterDamage* linked = nullptr;
    object().visit_tree(true, [&](zx::Object& o) {
      if (&o != &object()) linked = o.get_component<CharacterDamage>();
      return linked == nullptr;
    });
    if (linked) _char = zx::ref_to(*linked);
  }
  if (_char) {
    if (_char->transform().is_child_of(transform())) _char->transform().set_parent(nullptr);
    _char->hitPoints = health;
  }
}

AI* DroidHealth::ai() {
  if (!_ai)
    if (AI* found = object().get_component_in_children<AI>(true)) _ai = zx::ref_to(*found);
  return _ai.get();
}

void DroidHealth::OnDamage(const DamageInfo& damage) {
  Hit(damage, true);
}

void DroidHealth::OnComponentDamage(const DamageInfo& damage) {
  Hit(damage, false);
}

void DroidHealth::Hit(const DamageInfo& damage, bool guarded) {
  const float before = health;
  if (guarded)
    Health::OnDamage(damage);
  else
    Health::OnComponentDamage(damage);
  // A hit that changed nothing (invincible, already dead) shows no score.
  if (health == before) return;
  if (score) score->pool();
  if (!dead)
    if (AI* brain = ai()) brain->OnSpotted();
}

void DroidHealth::OnDeath() {
  // Counted here, on the way from alive to dead, whoever dealt the blow; the linked health
  // counts a death once however many callers report it.
  if (_char) _char->CallDeath();
  zx::Object* wreck = nullptr;
  if (debris && world().has_scenes())
    wreck = world().scenes().instantiate(debris, transform().position(), transform().rotation());
  if (DroidDestroyer* destroyer = wreck ? wreck->get_component<DroidDestroyer>() : nullptr)
    destroyer->SetTarget(object().ref());
  else
    object().set_active(false);  // no wreck to take its place: a dead droid must not fight on
}

}  // namespace Rustborn
