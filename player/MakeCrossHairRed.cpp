#include "player/MakeCrossHairRed.h"

#include "enemies/CharacterDamage.h"
#include "enemies/DroidHealth.h"
#include "enemies/EnemyVehicleHealth.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/render.h"
#include "platform/ui/image.h"
#include "player/FPSPlayer.h"
#include "player/PlayerWeapons.h"
#include "player/WeaponBehavior.h"
#include "state/battle_outcomes.h"

namespace {

// Everything but layer 2, the layer nothing aims at.
constexpr zx::LayerMask kProbeLayers{~(1u << 2)};

bool part_of(const zx::Object& part, const zx::Object& whole) {
  for (const zx::Transform* t = &part.transform(); t; t = t->parent())
    if (&t->object() == &whole) return true;
  return false;
}

}  // namespace

void MakeCrossHairRed::describe(zx::Describe<MakeCrossHairRed>& d) {
  d.field("range", &MakeCrossHairRed::range)
      .field("_CrossHairImage", &MakeCrossHairRed::_CrossHairImage)
      .field("screen_width_mid", &MakeCrossHairRed::screen_width_mid)
      .field("screen_height_mid", &MakeCrossHairRed::screen_height_mid)
      .field("IsAutoShootAllowed", &MakeCrossHairRed::IsAutoShootAllowed)
      .field("_color", &MakeCrossHairRed::_color);
}

FPSPlayer* MakeCrossHairRed::player() const {
  if (auto* p = object().get_component<FPSPlayer>()) return p;
  return FPSPlayer::instance.get();
}

// Integer halves of the screen; taken again every frame, as a window or a turned phone
// changes its size after the start.
void MakeCrossHairRed::find_screen_centre() {
  const zx::Screen& screen = zx::screen_of(world());
  screen_width_mid = static_cast<float>(screen.width() / 2);
  screen_height_mid = static_cast<float>(screen.height() / 2);
}

void MakeCrossHairRed::start() {
  find_screen_centre();
}

bool MakeCrossHairRed::IsTarget(zx::Object& hit) {
  const zx::Object& root = hit.transform().root()->object();
  // Soldiers' limbs carry the tag; the soldier itself sits above them.
  if (root.tag() == "Flesh" || hit.tag() == "Flesh") {
    const auto* soldier = hit.get_component_in_parent<CharacterDamage>(true);
    return soldier && !soldier->IsCompanion && !soldier->dead && soldier->hitPoints > 0.f;
  }
  if (const auto* vehicle = hit.get_component_in_parent<EnemyVehicleHealth>(true))
    return vehicle->hitPoints > 0.f;
  const auto* droid = hit.get_component<DroidHealth>();
  return droid && droid->health > 0.f;
}

// The first thing under the crosshair that is not the player's own robot.
zx::Object* MakeCrossHairRed::probe() const {
  const zx::Camera* cam = zx::Camera::main(world());
  auto* physics = world().service<zx::Physics>();
  if (!cam || !physics) return nullptr;
  const zx::Camera::Ray ray = cam->screen_point_to_ray({screen_width_mid, screen_height_mid});
  const FPSPlayer* p = player();
  // Mostly the nearest hit is the answer; only when it is the robot itself (the camera behind
  // it in third person) are the hits past it needed.
  const auto nearest =
      physics->raycast(ray.origin, ray.direction, range, kProbeLayers, zx::QueryTriggers::Ignore);
  if (!nearest) return nullptr;
  if (!p || !part_of(nearest->collider->object(), p->object())) return &nearest->collider->object();
  for (const zx::RaycastHit& hit : physics->raycast_all(ray.origin, ray.direction, range,
                                                        kProbeLayers, zx::QueryTriggers::Ignore)) {
    zx::Object& o = hit.collider->object();
    if (p && part_of(o, p->object())) continue;
    return &o;
  }
  return nullptr;
}

void MakeCrossHairRed::update() {
  find_screen_centre();
  if (_CrossHairImage && _CrossHairImage->enabled()) _CrossHairImage->set_enabled(false);
  zx::Object* hit = probe();
  if (hit && IsTarget(*hit)) {
    _color = zx::Color::red();
    auto_fire();
  } else {
    _color = zx::Color::white();
  }
  paint();
}

// Never while paused, dead, or once the battle is decided; never a grenade.
void MakeCrossHairRed::auto_fire() {
  if (!IsAutoShootAllowed || world().time().time_scale() <= 0.f || battle_ended()) return;
  FPSPlayer* p = player();
  if (!p || p->dead() || p->hitPoints <= 0.f) return;
  const PlayerWeapons* weapons = p->PlayerWeaponsComponent.get();
  const WeaponBehavior* in_hand = weapons ? weapons->CurrentWeaponBehaviorComponent.get() : nullptr;
  if (!in_hand || in_hand->IsGernade) return;
  if (WeaponBehavior* w = p->WeaponBehaviorComponent.get()) w->Fire();
}

void MakeCrossHairRed::paint() {
  if (!_CrossHairImage) return;
  for (zx::Image* image : _CrossHairImage->object().get_components_in_children<zx::Image>(true))
    image->color = _color;
}
