/*
 * Replaces a droid with a wreck, then burns and fades that wreck. SetTarget() copies the droid's
 * pose and motion to the wreck and swaps which of the two is switched on. start() launches Burn(),
 * a routine spread over many frames that raises burnLevel to 1, strips the physics, lowers the
 * level to 0 and removes the wreck. The player leaving the wreck's trigger ends it early.
 */
#include "enemies/rustborn/DroidDestroyer.h"

#include <string>
#include <vector>

#include "enemies/rustborn/GunBarrel.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/joint.h"
#include "platform/render/mesh_renderer.h"

namespace Rustborn {

namespace {

std::vector<zx::Transform*> Hierarchy(zx::Object& root) {
  std::vector<zx::Transform*> all;
  root.visit_tree(true, [&](zx::Object& o) {
    all.push_back(&o.transform());
    return true;
  });
  return all;
}

}  // namespace

void DroidDestroyer::describe(zx::Describe<DroidDestroyer>& d) {
  d.field("effect", &DroidDestroyer::effect)
      .field("partsToDestroy", &DroidDestroyer::partsToDestroy)
      .field("burnEffects", &DroidDestroyer::burnEffects)
      .field("deactivateOnly", &DroidDestroyer::deactivateOnly)
      .field("destructionDelay", &DroidDestroyer::destructionDelay)
      .field("destructionSpeed", &DroidDestroyer::destructionSpeed)
      .field("addTorque", &DroidDestroyer::addTorque)
      .field("torqueScale", &DroidDestroyer::torqueScale)
      .field("burnMaterial", &DroidDestroyer::burnMaterial);
}

zx::Rigidbody* DroidDestroyer::Body() {
  if (!_rigidbody)
    if (auto* b = object().get_component<zx::Rigidbody>()) _rigidbody = zx::ref_to(*b);
  return _rigidbody.get();
}

void DroidDestroyer::SetTarget(zx::Ref<zx::Object> target) {
  // The wreck is posed while switched off, and it stays off when there is no target.
  object().set_active(false);
  if (!target) return;
  const std::vector<zx::Transform*> droid = Hierarchy(*target);
  // Parts are paired by name and the first match wins, so droid parts sharing a name all lend the
  // first one's pose. A wreck part without a match is not posed.
  for (zx::Transform* part : Hierarchy(object()))
    for (zx::Transform* match : droid)
      if (match->object().name() == part->object().name()) {
        part->set_position_and_rotation(match->position(), match->rotation());
        break;
      }
  zx::Rigidbody* mine = Body();
  const zx::Rigidbody* theirs = target->get_component<zx::Rigidbody>();
  target->set_active(false);
  object().set_active(true);
  // The body takes velocities only once it is in the simulation, that is, switched on.
  if (mine && theirs) {
    mine->set_velocity(theirs->velocity());
    // Either a random spin scaled by torqueScale or the droid's own spin is applied, not both.
    if (addTorque)
      mine->add_relative_torque(RandomUnitVector(world().random()) * torqueScale, mode);
    else
      mine->set_angular_velocity(theirs->angular_velocity());
  }
}

void DroidDestroyer::start() {
  start_routine(Burn());
}

zx::Routine DroidDestroyer::Burn() {
  co_await zx::wait_seconds(1.f);
  if (zx::Rigidbody* b = Body()) b->set_kinematic(false);
  std::vector<zx::MeshRenderer*> renderers =
      object().get_components_in_children<zx::MeshRenderer>(true);
  if (!renderers.empty() && renderers.front()->material_count() > 0) {
    // All renderers share one copy of the first one's material, so a single set_float drives the
    // whole wreck and the source material stays unchanged.
    material = std::make_shared<zx::Material>(renderers.front()->shared_material());
    for (zx::MeshRenderer* r : renderers) r->set_shared_material(material);
  }
  if (effect) effect->set_active(true);
  // A speed of 0 or less would never finish: the wreck burns out at once.
  if (destructionSpeed <= 0.f) burnLevel = 1.f;
  while (burnLevel < 1.f) {
    // From 0, a speed of 0.5 takes about two seconds. The last step may go slightly past 1.
    burnLevel += world().time().delta_time() * destructionSpeed;
    if (material) material->set_float("_BurnLevel", burnLevel);
    co_await zx::next_frame();
  }
  // Needed when the loop was skipped for a speed of 0 or less; otherwise it repeats the last
  // value.
  if (material) material->set_float("_BurnLevel", burnLevel);

  for (auto& part : partsToDestroy)
    if (part) part->set_active(false);
  for (auto& burn : burnEffects)
    if (burn) burn->set_active(true);
  // Each renderer takes its own copy; without a burn material the wreck keeps its own.
  if (burnMaterial)
    for (zx::MeshRenderer* r : renderers)
      r->set_shared_material(std::make_shared<zx::Material>(*burnMaterial));
  object().visit_tree(true, [&](zx::Object& o) {
    // Joints go before the bodies they connect. After this the wreck stays where it lies while it
    // fades.
    for (zx::Joint* j : o.get_components<zx::Joint>()) world().destroy(*j);
    for (zx::Rigidbody* b : o.get_components<zx::Rigidbody>()) world().destroy(*b);
    for (zx::Collider* c : o.get_components<zx::Collider>()) world().destroy(*c);
    return true;
  });
  // The same level now runs downwards as the visibility. Without a burn material nothing fades,
  // but the loop still sets how long the wreck remains.
  while (burnLevel > 0.f) {
    burnLevel -= world().time().delta_time() * kFadeSpeed;
    // The list was collected before several waits, so a renderer may have been destroyed since.
    for (zx::MeshRenderer* r : renderers)
      if (burnMaterial && !r->destroyed()) r->shared_material().set_float("_Visibility", burnLevel);
    co_await zx::next_frame();
  }
  co_await zx::wait_seconds(1.f);
  if (deactivateOnly)
    object().set_active(false);
  else
    world().destroy(object());
}

// This destroys the wreck at whatever stage it is, even when deactivateOnly is set.
void DroidDestroyer::on_trigger_exit(zx::Collider& other) {
  if (other.object().compare_tag("Player")) world().destroy(object());
}

}  // namespace Rustborn
