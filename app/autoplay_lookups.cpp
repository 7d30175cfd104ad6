#include "app/autoplay_lookups.h"

#include "enemies/NPCRegistry.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/input/joystick.h"
#include "platform/input/touch_button.h"
#include "platform/input/touch_pad.h"
#include "platform/ui/button.h"

namespace zx {

namespace {

constexpr const char* kCameraTag = "MainCamera";

// As the world's own look-ups see a component: not destroyed, on an object shown in the scene.
template <class T>
T* shown(const Ref<T>& ref) {
  T* c = ref.get();
  return c && !c->destroyed() && c->object().active_in_scene() ? c : nullptr;
}

template <class T>
T* first_shown(const std::vector<Ref<T>>& all) {
  for (const Ref<T>& ref : all)
    if (T* c = shown(ref)) return c;
  return nullptr;
}

}  // namespace

void AutoplayLookups::forget() {
  buttons_.scanned = touch_buttons_.scanned = joysticks_.scanned = touch_pads_.scanned = false;
  camera_ = {};
  npc_registry_ = {};
}

template <class T>
const std::vector<Ref<T>>& AutoplayLookups::all(Kept<T>& kept) {
  // Pages may add buttons after the scene has loaded: one of this type added since makes the
  // kept list stale. Found by exact type, as the world counts them.
  const ComponentType& type = T::static_type();
  const uint64_t added = world_.components_added(type);
  if (kept.scanned && kept.added_at_scan == added) return kept.list;
  kept.list.clear();
  for (Component* c : world_.find_components(type, true))
    kept.list.push_back(ref_to(static_cast<T&>(*c)));
  kept.scanned = true;
  kept.added_at_scan = added;
  return kept.list;
}

const std::vector<Ref<Button>>& AutoplayLookups::buttons() {
  return all(buttons_);
}

std::vector<TouchButton*> AutoplayLookups::touch_buttons() {
  std::vector<TouchButton*> out;
  for (const Ref<TouchButton>& ref : all(touch_buttons_))
    if (TouchButton* b = shown(ref)) out.push_back(b);
  return out;
}

Joystick* AutoplayLookups::joystick() {
  return first_shown(all(joysticks_));
}

TouchPad* AutoplayLookups::touch_pad() {
  return first_shown(all(touch_pads_));
}

Object* AutoplayLookups::main_camera() {
  Object* cam = camera_.get();
  if (!cam || cam->destroyed() || !cam->active_in_scene() || !cam->compare_tag(kCameraTag)) {
    cam = world_.find_with_tag(kCameraTag);
    camera_ = cam ? cam->ref() : Ref<Object>();
  }
  return cam;
}

NPCRegistry* AutoplayLookups::npc_registry() {
  if (NPCRegistry* kept = shown(npc_registry_)) return kept;
  NPCRegistry* found = NPCRegistry::scene_registry(world_);
  npc_registry_ = found ? ref_to(*found) : Ref<NPCRegistry>();
  return found;
}

}  // namespace zx
