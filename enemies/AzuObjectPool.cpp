/*
 * Keeps a fixed ring of prebuilt inactive objects for each registered prefab and hands them out in
 * turn, so that callers reuse them instead of building new ones. The component publishes itself
 * through a static reference on awake, and start fills each pool once. A spawn call triggers that
 * filling if it comes first, then moves, activates and returns the next slot.
 */
#include "enemies/AzuObjectPool.h"

#include <algorithm>

#include "platform/core/world.h"
#include "platform/scene/scene_manager.h"

zx::Ref<AzuObjectPool> AzuObjectPool::instance;

// Only the prefab and the count are described; the objects and the cursor are rebuilt by fill.
void ObjRegistry::describe_record(zx::Describe<ObjRegistry>& d) {
  d.field("prefab", &ObjRegistry::prefab).field("count", &ObjRegistry::count);
}

void AzuObjectPool::describe(zx::Describe<AzuObjectPool>& d) {
  d.static_field("instance", &instance).field("objRegistry", &AzuObjectPool::objRegistry);
}

void AzuObjectPool::awake() {
  instance = zx::ref_to(*this);
}

void AzuObjectPool::on_destroy() {
  // A pool that has already been superseded must not clear its successor's reference.
  if (instance.get() == this) instance.reset();
}

void AzuObjectPool::start() {
  if (filled_) return;
  filled_ = true;
  for (ObjRegistry& pool : objRegistry) fill(pool);
}

zx::Object* AzuObjectPool::make(const ObjRegistry& pool) {
  if (!pool.prefab || !world().has_scenes()) return nullptr;
  zx::Object* o = world().scenes().instantiate(pool.prefab, &transform());
  if (o) o->set_active(false);
  return o;
}

void AzuObjectPool::fill(ObjRegistry& pool) {
  // A count of 5000 becomes 1024, and a negative one gives an empty pool.
  const int count = std::clamp(pool.count, 0, kMaxPoolSize);
  pool.objects.clear();
  pool.next = 0;
  for (int i = 0; i < count; ++i) {
    zx::Object* o = make(pool);
    // A failed build still takes a slot, so the ring keeps its size and the spawn call can try
    // again.
    pool.objects.push_back(o ? o->ref() : zx::Ref<zx::Object>());
  }
}

zx::Ref<zx::Object> AzuObjectPool::SpawnPooledObj(int objRegIndex, glm::vec3 spawnPosition,
                                                  glm::quat spawnRotation) {
  start();  // a call before the first frame still finds the pools made
  if (objRegIndex < 0 || static_cast<size_t>(objRegIndex) >= objRegistry.size()) return {};
  ObjRegistry& pool = objRegistry[objRegIndex];
  if (pool.objects.empty()) return {};
  zx::Ref<zx::Object>& slot = pool.objects[pool.next % pool.objects.size()];
  // The cursor wraps without asking whether the object is still in use: with three objects, the
  // fourth call takes back the first.
  pool.next = (pool.next + 1) % pool.objects.size();
  // Something destroyed the pooled object (its parent went, say): make a new one.
  if (!slot)
    if (zx::Object* o = make(pool)) slot = o->ref();
  if (!slot) return {};
  slot->set_active(false);  // a recycled object starts afresh
  slot->transform().set_position_and_rotation(spawnPosition, spawnRotation);
  slot->set_active(true);
  return slot;
}
