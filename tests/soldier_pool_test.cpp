// The decal pool and its fading, sticking decals.

#include <gtest/gtest.h>

#include "enemies/FadeOutDecals.h"
#include "platform/render/mesh_renderer.h"
#include "soldier_test_scene.h"

namespace soldier_test {
namespace {

using Pool = SoldierScene;

// The pool comes back with one entry whose object list is still empty. Callers may add entries,
// and then step once so that the pool can fill itself before anything is asked of it.
AzuObjectPool& make_pool(zx::World& w, int count) {
  zx::Object& o = w.create_object("Pool");
  auto* pool = o.add_component<AzuObjectPool>();
  pool->objRegistry.push_back(ObjRegistry{zx::TemplateRef{"bullet_hole"}, count, {}, 0});
  return *pool;
}

// The objects exist ahead of use, as many as the entry's count, and stay inactive until
// SpawnPooledObj hands them out.
TEST_F(Pool, TheDecalPoolTemplateMakesItsDecalsInactive) {
  world().scenes().instantiate(zx::TemplateRef{"decal_pool"});
  step();
  ASSERT_TRUE(AzuObjectPool::instance);
  const ObjRegistry& decals = AzuObjectPool::instance->objRegistry.at(0);
  ASSERT_EQ(decals.objects.size(), static_cast<size_t>(decals.count));
  for (auto& o : decals.objects) {
    ASSERT_TRUE(o);
    EXPECT_FALSE(o->active_self());
    EXPECT_NE(o->get_component<FadeOutDecals>(), nullptr);
  }
}

TEST_F(Pool, HandsOutItsObjectsInTurnAtThePoseAsked) {
  AzuObjectPool& pool = make_pool(world(), 3);
  step();
  const glm::quat turned = zx::from_euler({0.f, 90.f, 0.f});
  std::vector<zx::Object*> got;
  // One request more than the pool holds: i = 0, 1 and 2 take the three objects, and i = 3 comes
  // round to the first again although it is still in use.
  for (int i = 0; i < 4; ++i) {
    zx::Ref<zx::Object> o = pool.SpawnPooledObj(0, {float(i), 0.f, 2.f}, turned);
    ASSERT_TRUE(o);
    EXPECT_TRUE(o->active_in_scene());
    EXPECT_EQ(o->transform().position(), glm::vec3(float(i), 0.f, 2.f));
    EXPECT_LT(zx::angle_between(o->transform().rotation(), turned), 0.01f);
    got.push_back(o.get());
  }
  EXPECT_NE(got[0], got[1]);
  EXPECT_NE(got[1], got[2]);
  EXPECT_EQ(got[3], got[0]);
}

TEST_F(Pool, AnEmptyPoolOrABadIndexGivesNothing) {
  AzuObjectPool& pool = make_pool(world(), 0);
  pool.objRegistry.push_back(ObjRegistry{zx::TemplateRef{}, 2, {}, 0});  // no template
  step();
  // Index 0 has a count of zero and index 1 has no template, while -1, 2 and 1000 lie outside the
  // two entries. The answer is an empty reference in all five cases.
  for (int index : {0, 1, -1, 2, 1000})
    EXPECT_FALSE(pool.SpawnPooledObj(index, {}, glm::quat(1, 0, 0, 0))) << index;
}

TEST_F(Pool, ADestroyedEntryIsReplacedByANewObject) {
  AzuObjectPool& pool = make_pool(world(), 2);
  step();
  zx::Ref<zx::Object> first = pool.objRegistry[0].objects[0];
  // The step after the destroy lets the removal finish, so the pool meets a dead entry in the slot
  // it hands out next.
  world().destroy(*first);
  step();
  zx::Ref<zx::Object> o = pool.SpawnPooledObj(0, {1.f, 2.f, 3.f}, glm::quat(1, 0, 0, 0));
  ASSERT_TRUE(o);
  EXPECT_TRUE(o->active_in_scene());
  EXPECT_NE(o->get_component<FadeOutDecals>(), nullptr);
  // The replacement is stored in the dead object's slot, so the pool keeps its size and later
  // rounds find a live object there.
  EXPECT_EQ(pool.objRegistry[0].objects[0], o);
}

TEST_F(Pool, ADecalFadesOverItsLastSecondThenGoes) {
  AzuObjectPool& pool = make_pool(world(), 1);
  step();
  zx::Ref<zx::Object> o = pool.SpawnPooledObj(0, {}, glm::quat(1, 0, 0, 0));
  auto* decal = o->get_component<FadeOutDecals>();
  decal->markDuration = 2;
  // The duration is set before this call, and the frame counts below run from here: 30 frames are
  // 0.5 s, 90 are 1.5 s and 121 are 2.02 s. Alpha stays at 1 until 1 s, then equals the time left,
  // so 2 - 1.5 gives 0.5.
  decal->InitializeDecal();
  auto alpha = [&] { return decal->RendererComponent->material().color().a; };
  EXPECT_FLOAT_EQ(alpha(), 1.f);
  step(30);
  EXPECT_FLOAT_EQ(alpha(), 1.f);
  step(60);  // 1.5 s in: half faded
  EXPECT_NEAR(alpha(), 0.5f, 0.05f);
  EXPECT_TRUE(o->active_self());
  step(31);
  EXPECT_FALSE(o->active_self());

  // Reused, it starts opaque again.
  zx::Ref<zx::Object> again = pool.SpawnPooledObj(0, {}, glm::quat(1, 0, 0, 0));
  // A pool of one has to give the same object back, which is why the alpha helper can go on
  // reading through the old decal pointer.
  EXPECT_EQ(again, o);
  EXPECT_FLOAT_EQ(alpha(), 1.f);
}

TEST_F(Pool, ADecalSticksToItsParentAndGoesWithIt) {
  AzuObjectPool& pool = make_pool(world(), 1);
  zx::Object& door = world().create_object("Door");
  door.transform().set_position({5.f, 1.f, 0.f});
  step();
  zx::Ref<zx::Object> o = pool.SpawnPooledObj(0, {5.f, 1.5f, -0.5f}, glm::quat(1, 0, 0, 0));
  o->get_component<FadeOutDecals>()->parentObj = door.ref();
  // This step comes before the door moves, so the decal takes its offset of (0, 0.5, -0.5) from
  // the door's first place. With the door at x = 7 that offset gives (7, 1.5, -0.5).
  step();
  door.transform().set_position({7.f, 1.f, 0.f});
  step();
  EXPECT_LT(glm::distance(o->transform().position(), glm::vec3(7.f, 1.5f, -0.5f)), 1e-4f);
  world().destroy(door);
  step();
  // The decal is switched off, not destroyed with the door, so the pool still has its object.
  EXPECT_FALSE(o->active_self());
}

}  // namespace
}  // namespace soldier_test
