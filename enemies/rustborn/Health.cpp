#include "enemies/rustborn/Health.h"

#include "enemies/rustborn/ComponentHealth.h"
#include "platform/core/world.h"
#include "platform/render/mesh_renderer.h"

namespace Rustborn {

namespace {
// The flash of a droid whose material names none: a hot red-orange, unseen until it rises.
constexpr zx::Color kFlashColor{1.f, 0.2f, 0.1f, 0.f};
}  // namespace

void Health::describe(zx::Describe<Health>& d) {
  describe_health(d);
}

void Health::awake() {
  if (zx::Animator* a = object().get_component<zx::Animator>()) animator = zx::ref_to(*a);
  set_enabled(false);
  if (useMaterial) {
    std::vector<zx::MeshRenderer*> renderers =
        object().get_components_in_children<zx::MeshRenderer>(true);
    // Models draw with their own materials and have no slot to copy; asking for one would
    // give them a blank material in place of theirs.
    material = !renderers.empty() && renderers.front()->material_count() > 0
                   ? std::make_shared<zx::Material>(renderers.front()->shared_material())
                   : std::make_shared<zx::Material>();
    if (!material->has_color("_DamageColor")) material->set_color("_DamageColor", kFlashColor);
    flashed_.clear();
    for (zx::MeshRenderer* r : renderers) flashed_.push_back(zx::ref_to(*r));
  }
  // Separately damageable parts (none on the droids of the game) take the hits themselves.
  componentBased = object().get_component_in_children<ComponentHealth>(true) != nullptr;
}

void Health::on_enable() {
  OnEnableComponent();
  if (regenerateSpeed > 0.f && !regenerating_) start_routine(Regenerate());
}

bool Health::Accepts(const DamageInfo& damage) const {
  return !invincible && !dead && damage.amount > 0.f && !componentBased;
}

void Health::OnDamage(const DamageInfo& damage) {
  if (Accepts(damage)) ApplyDamage(damage);
}

void Health::OnComponentDamage(const DamageInfo& damage) {
  // A part may still be hit after the droid died; the droid dies once.
  if (!dead) ApplyDamage(damage);
}

void Health::ApplyDamage(const DamageInfo& damage) {
  health -= damage.amount;
  lastDamageTime = static_cast<float>(world().time().time());
  if (animator) {
    const glm::vec3 local = transform().inverse_transform_direction(damage.direction);
    animator->set_float("damageDirX", local.x);
    animator->set_float("damageDirY", local.z);
    animator->set_trigger("damage");
  }
  if (useMaterial && material) {
    if (materialDamageCoroutine) stop_routine(materialDamageCoroutine);
    materialDamageCoroutine = start_routine(DamageFlash());
  }
  if (regenerateSpeed > 0.f) set_enabled(true);
  if (health <= 0.f) {
    health = 0.f;
    dead = true;
    set_enabled(false);
    object().set_tag("Untagged");
    world().destroy(object(), kRemoveDelay);
    OnDeath();
  }
}

zx::Routine Health::DamageFlash() {
  zx::Color c = material->color("_DamageColor");
  while (c.a < 1.f) {
    c.a = std::min(1.f, c.a + damageUpdateSpeed * world().time().delta_time());
    material->set_color("_DamageColor", c);
    ShowFlash(c);
    co_await zx::next_frame();
  }
  co_await zx::next_frame();
  while (c.a > 0.f) {
    c.a = std::max(0.f, c.a - damageUpdateSpeed * 0.5f * world().time().delta_time());
    material->set_color("_DamageColor", c);
    ShowFlash(c);
    co_await zx::next_frame();
  }
}

void Health::ShowFlash(const zx::Color& c) {
  for (const zx::Ref<zx::MeshRenderer>& r : flashed_) {
    if (!r) continue;
    if (c.a > 0.f)
      r->set_overlay(c);
    else
      r->clear_overlay();
  }
}

zx::Routine Health::Regenerate() {
  regenerating_ = true;
  while (enabled() && regenerateSpeed > 0.f) {
    co_await zx::wait_seconds(1.f);
    if (world().time().time() - lastDamageTime < 3.0) continue;
    health += regenerateSpeed;
    if (health >= maxHealth) {
      health = maxHealth;
      set_enabled(false);
    }
  }
  regenerating_ = false;
}

}  // namespace Rustborn
