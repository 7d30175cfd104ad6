// The droid brain and its controllers: activation by proximity, spotting and losing the
// player, the hover, wheeled and turret attacks, the returns and patrols, and the wreck's burn.

#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "enemies/DamageInfo.h"
#include "enemies/DroidHealth.h"
#include "enemies/rustborn/AIActivator.h"
#include "enemies/rustborn/DroidDestroyer.h"
#include "enemies/rustborn/FreeMovementMotor.h"
#include "enemies/rustborn/HoverAttackMoveController.h"
#include "enemies/rustborn/PatrolRoute.h"
#include "enemies/rustborn/ProjectileWeapon.h"
#include "enemies/rustborn/ReturnMoveController.h"
#include "enemies/rustborn/StaticAttackController.h"
#include "enemies/rustborn/StaticReturnController.h"
#include "enemies/rustborn/WalkerAttackMoveController.h"
#include "enemies/rustborn/WheelerAttackMoveController.h"
#include "enemies/rustborn/WheelerMovementMotor.h"
#include "platform/core/math.h"
#include "platform/nav/nav_geometry.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/nav/nav_service.h"
#include "tests/droid_fixture.h"

namespace zx::test {
namespace {

using namespace Rustborn;

// Each test builds a small world, steps it by hand and reads the outcome from the brain's flags,
// the motor's directions and the transforms. The controllers sit on the brain's object while the
// body, motor and gun sit on the droid's root, and the brain reaches its two behaviours through
// references set here. Most tests step once after assembling a droid, then wake it, and only then
// tell the brain that the player was spotted or lost. Tests that loop over cases clear the scene
// before the next pass, because the world is shared between passes.
class DroidBrain : public DroidWorld {
 protected:
  // A droid with a free motor on a weightless body, a gun that needs no ammunition, and the
  // given controllers on its brain.
  template <class Attack, class Return = ReturnMoveController>
  Droid armed(glm::vec3 at, Object* parent = nullptr) {
    Droid d = droid(at, parent);
    auto* body = d.root->add_component<Rigidbody>();
    // Without gravity the droid keeps the height it was placed at, so a test's distances don't
    // change through falling.
    body->set_use_gravity(false);
    d.root->add_component<SphereCollider>()->set_radius(0.4f);
    d.root->add_component<FreeMovementMotor>();
    auto* gun = d.root->add_component<ProjectileWeapon>();
    // A range of 30 covers a player standing 10 away, and with a full field of view and no
    // cooldown nothing but the droid's state decides whether it fires on the first attacking
    // frame.
    gun->rangeMax = 30.f;
    gun->fov = 360.f;
    gun->cooldown = 0.f;
    AI& b = brain(d);
    // Both behaviours must be on the brain before the first step, since a droid is expected to be
    // returning from its very first frame.
    b.behaviourOnSpotted = ref_to(*d.brainObject->add_component<Attack>());
    b.behaviourOnLostTrack = ref_to(*d.brainObject->add_component<Return>());
    return d;
  }
  static IMovementMotor& motor(const Droid& d) { return *d.brain->motor(); }
  // The cast gives null for a weapon that isn't a WeaponAI, so call this only for a droid whose
  // brain holds such a gun, like the one armed() adds.
  static WeaponAI& gun(const Droid& d) { return *dynamic_cast<WeaponAI*>(d.brain->weapon()); }
};

// The wake and sleep distances differ so that a player hovering at the edge doesn't flip the droid
// on and off. The sphere grows from 10 to 11 on waking and shrinks back to 10 on sleeping.
TEST_F(DroidBrain, ADroidWakesWhenThePlayerComesNearAndSleepsATenthFurtherOut) {
  FPSPlayer& me = player({30, 0, 0});
  // The droid gets a parent of its own so that the test can see the activator and the droid swap
  // places in the hierarchy and the droid come back to the same parent.
  Object& group = object("Group", {0, 0, 0});
  Droid d = armed<HoverAttackMoveController>({0, 1, 0}, &group);
  Object& a = object("Activator", {0, 1, 0}, d.root);
  auto* sphere = a.add_component<SphereCollider>();
  sphere->set_radius(10.f);
  sphere->set_trigger(true);
  auto* activator = a.add_component<AIActivator>();
  step();
  // Nobody near: held and switched off.
  EXPECT_TRUE(activator->Holds());
  EXPECT_FALSE(d.root->active_in_scene());
  // The activator began as the droid's child. It has to move out to the droid's old parent,
  // because a child of a switched-off object is off too and could not notice the player coming.
  EXPECT_EQ(a.transform().parent(), &group.transform());

  // The rows are one continuous walk, and each depends on the state the row before left. At 10.5
  // the droid sleeps when the player comes from outside, as the radius is 10, but stays awake when
  // he comes from 9.5, as the radius is then 11. At 11.5 it falls asleep, and 10.5 no longer wakes
  // it.
  const struct {
    float x;
    bool awake;
    float radius;
  } walk[] = {
      {10.5f, false, 10.f}, {9.5f, true, 11.f},   {10.5f, true, 11.f},
      {11.5f, false, 10.f}, {10.5f, false, 10.f}, {9.f, true, 11.f},
  };
  for (const auto& w : walk) {
    SCOPED_TRACE(w.x);
    // The capsule's half width counts: the player's centre stands this far out.
    me.transform().set_position({w.x + 0.5f, 0, 0});
    step(3);
    EXPECT_EQ(d.root->active_in_scene(), w.awake);
    EXPECT_FLOAT_EQ(sphere->radius(), w.radius);
    EXPECT_EQ(activator->Holds(), !w.awake);
    // Awake, the droid hangs under its group again; held, it hangs under the activator.
    EXPECT_EQ(d.root->transform().parent(), w.awake ? &group.transform() : &a.transform());
  }
}

// Activate and Deactivate are called by hand here, with the player staying 30 away, so the checks
// depend on the activator's own guards and not on trigger events.
TEST_F(DroidBrain, TheActivatorNeverMovesADroidItHoldsAndNeverWakesADeadOne) {
  player({30, 0, 0});
  Object& group = object("Group", {0, 0, 0});
  Droid d = armed<HoverAttackMoveController>({0, 1, 0}, &group);
  auto* health = d.root->add_component<DroidHealth>();
  Object& a = object("Activator", {0, 1, 0}, d.root);
  a.add_component<SphereCollider>()->set_radius(5.f);
  auto* activator = a.add_component<AIActivator>();
  step();
  ASSERT_TRUE(activator->Holds());
  activator->Deactivate();  // a second exit, as when the player leaves twice
  // The parents must be just as the first hold left them, with the activator under the group and
  // the droid under the activator.
  EXPECT_EQ(a.transform().parent(), &group.transform());
  EXPECT_EQ(d.root->transform().parent(), &a.transform());

  // The flag is set directly instead of dealing damage, so that death is the one thing that
  // changed before Activate is called.
  health->dead = true;
  activator->Activate();
  EXPECT_TRUE(activator->Holds());
  EXPECT_FALSE(d.root->active_in_scene());
}

// Both ways of rousing a droid must lead to the same state, so each starts from a droid that has
// already returned home and gone offline.
TEST_F(DroidBrain, ADroidReturnsFromTheStartAndAttacksOnceSpottedOrHit) {
  for (const char* how : {"trigger", "damage"}) {
    SCOPED_TRACE(how);
    player({0, 0, 30});
    Droid d = armed<HoverAttackMoveController>({0, 1, 0});
    auto* health = d.root->add_component<DroidHealth>();
    // This sphere on the brain's object is the spotting volume. With a radius of 4 it leaves out
    // the player at 30 but takes him in at z = 2, about 2.2 from the droid's centre.
    auto* spot = d.brainObject->add_component<SphereCollider>();
    spot->set_radius(4.f);
    spot->set_trigger(true);
    step();
    // Nothing has told the brain that it lost the player; returning is simply the state it starts
    // in.
    EXPECT_TRUE(d.brain->IsReturning());
    EXPECT_FALSE(d.brain->IsAttacking());
    // Its return finds it home at once, and it switches itself off there.
    run(1.f);
    EXPECT_FALSE(d.brain->IsReturning());
    EXPECT_FALSE(d.brain->IsActive());
    EXPECT_TRUE(d.brain->IsOffline());

    // In the damage case the player stays 30 away, outside the spotting volume, so the hit alone
    // must start the attack.
    if (std::string(how) == "trigger")
      FPSPlayer::instance->transform().set_position({0, 0, 2});
    else
      health->OnDamage(DamageInfo(10.f));
    step(2);
    EXPECT_TRUE(d.brain->IsActive());
    EXPECT_TRUE(d.brain->IsAttacking());
    EXPECT_FALSE(d.brain->IsReturning());
    world.destroy_scene_objects();
    // The player instance is static and not part of one pass, so it is cleared here and the next
    // pass works with the player it makes itself.
    FPSPlayer::instance.reset();
    step();
  }
}

TEST_F(DroidBrain, AHoveringDroidFliesToItsStandOffPointAndDriftsThere) {
  player({0, 0, 10});
  Droid d = armed<HoverAttackMoveController>({0, 1, 0});
  step();
  wake(d);
  d.brain->OnSpotted();
  // Flying at full pace toward a point half a unit short of the player's middle.
  step();
  // A length of 1 is full pace. The motor takes a direction whose length also carries the speed.
  EXPECT_NEAR(glm::length(motor(d).GetMovementDirection()), 1.f, 1e-4f);
  EXPECT_GT(motor(d).GetMovementDirection().z, 0.99f);
  EXPECT_GT(gun(d).lastFireTime, 0.f);  // in range: it fires

  // Right at its point it keeps a tenth of its last movement each frame.
  d.root->get_component<Rigidbody>()->set_kinematic(true);
  // The player stands at 10 and the stand-off point is at 9.5, so 9.4 puts the droid a tenth short
  // of it. The body was made kinematic first so that physics doesn't carry it off the point
  // between the two steps.
  d.root->transform().set_position({0, 1, 9.5f - 0.1f});
  // The seeded 0.5 must fall to 0.05 after one step and to 0.005 after the next.
  motor(d).SetMovementDirection({0.5f, 0, 0});
  step();
  EXPECT_NEAR(motor(d).GetMovementDirection().x, 0.05f, 1e-5f);
  step();
  EXPECT_NEAR(motor(d).GetMovementDirection().x, 0.005f, 1e-6f);
}

class WheeledDroid : public DroidBrain {
 protected:
  // The player on a weightless body, so that he can be given a velocity.
  FPSPlayer& runner(glm::vec3 at) {
    FPSPlayer& me = player(at);
    auto* body = me.object().get_component<Rigidbody>();
    body->set_kinematic(false);
    body->set_use_gravity(false);
    return me;
  }
  // Returns a droid already awake and attacking. The callers create the player first.
  Droid wheeled(glm::vec3 at) {
    Droid d = armed<WheelerAttackMoveController>(at);
    step();
    wake(d);
    d.brain->OnSpotted();
    return d;
  }
  WheelerAttackMoveController& attack(const Droid& d) {
    return *d.brainObject->get_component<WheelerAttackMoveController>();
  }
};

// The player is 1.5 away, inside the minimum range, so the droid normally stands still and only
// turns. It backs off at 0.6 of full pace when he runs straight at it. All the moving cases have a
// speed of 4, the last one too, since 2 and 3.4641 make a vector of length 4, so only the
// direction tells them apart.
TEST_F(WheeledDroid, InRangeItStandsAndTurnsOrGivesWayToAPlayerRunningStraightAtIt) {
  const struct {
    const char* what;
    glm::vec3 playerVelocity;
    glm::vec3 movement;
  } cases[] = {
      {"standing player", {0, 0, 0}, {0, 0, 0}},
      {"running straight at it", {0, 0, -4}, {0, 0, -0.6f}},
      {"running past it", {4, 0, 0}, {0, 0, 0}},
      {"coming at it at 150 degrees", {2, 0, -3.4641f}, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FPSPlayer& me = runner({0, 0, 1.5f});
    Droid d = wheeled({0, 1, 0});
    auto* body = me.object().get_component<Rigidbody>();
    body->set_velocity(c.playerVelocity);
    // Puts him back at 1.5 so that the measured step starts from a known range, whatever the setup
    // did to his position.
    me.transform().set_position({0, 0, 1.5f});
    step();
    EXPECT_TRUE(attack(d).inRange);
    const glm::vec3 m = motor(d).GetMovementDirection();
    EXPECT_NEAR(m.x, c.movement.x, 1e-3f);
    EXPECT_NEAR(m.z, c.movement.z, 1e-3f);
    EXPECT_GT(motor(d).GetFacingDirection().z, 0.99f);  // faces the player
    world.destroy_scene_objects();
    FPSPlayer::instance.reset();
    step();
  }
}

// The range has a dead band. The droid stops somewhere between 2.5 and 1.9 and drives again only
// between 2.9 and 3.1, so it doesn't stutter at a single limit.
TEST_F(WheeledDroid, ItKeepsItsRangeBetweenTheMinimumAndTheMaximum) {
  FPSPlayer& me = runner({0, 0, 10});
  Droid d = wheeled({0, 1, 0});
  auto& a = attack(d);
  auto* droidBody = d.root->get_component<Rigidbody>();
  droidBody->set_kinematic(true);  // the test moves the player, not the droid
  // The order of the rows matters, as 2.5 is still out of range for a droid driving in, while 2.9
  // is still in range for one that has stopped. The final 2.5 shows that after leaving the range
  // it must close in fully again.
  const struct {
    float z;
    bool inRange;
    bool driving;
  } walk[] = {
      {10.f, false, true}, {2.5f, false, true}, {1.9f, true, false},
      {2.9f, true, false}, {3.1f, false, true}, {2.5f, false, true},
  };
  for (const auto& w : walk) {
    SCOPED_TRACE(w.z);
    me.transform().set_position({0, 0, w.z});
    step();
    EXPECT_EQ(a.inRange, w.inRange);
    EXPECT_EQ(glm::length(motor(d).GetMovementDirection()) > 0.5f, w.driving);
  }
}

TEST_F(WheeledDroid, ItGivesUpThreeSecondsAfterLosingSightOfThePlayer) {
  FPSPlayer& me = runner({0, 0, 10});
  Droid d = wheeled({0, 1, 0});
  // Held in place, the droid is still at its start when it gives up, so its return ends at once
  // and the brain is off by the last check.
  d.root->get_component<Rigidbody>()->set_kinematic(true);
  Object& wall = object("Wall", {0, 1, 5});
  step();
  // The wall stands halfway between the droid at 0 and the player at 10 and blocks the line of
  // sight.
  box(wall, {6, 6, 0.5f});
  run(2.f);
  EXPECT_TRUE(d.brain->IsAttacking());
  // A glimpse resets the count.
  wall.set_active(false);
  step(2);
  wall.set_active(true);
  // Without the reset the hidden time would now be 2 + 2.5 = 4.5 seconds and the droid would have
  // given up already.
  run(2.5f);
  EXPECT_TRUE(d.brain->IsAttacking());
  // 2.5 + 0.7 = 3.2 seconds since the glimpse, just past the limit of three.
  run(0.7f);
  EXPECT_FALSE(d.brain->IsAttacking());
  // Giving up must also put the count back to -1, so that the next attack doesn't begin with time
  // already on it.
  EXPECT_FLOAT_EQ(attack(d).lostTime, -1.f);
  // Its return found it at its start and switched it off.
  EXPECT_FALSE(d.brain->IsActive());
  (void)me;
}

// A walking droid walks at the player it sees until it is within its stop distance, always
// facing him, and gives up three seconds after losing sight of him.
TEST_F(DroidBrain, AWalkingDroidWalksAtThePlayerUntilCloseAndGivesUpWhenItLosesHim) {
  FPSPlayer& me = player({0, 0, 10});
  Droid d = armed<WalkerAttackMoveController>({0, 1, 0});
  step();
  wake(d);
  d.brain->OnSpotted();
  d.root->get_component<Rigidbody>()->set_kinematic(true);  // the test moves the player
  // The stop distance lies between 2.5 and 3.5. The last row moves the player away again to show
  // that a droid that has stopped sets off once more, and leaves him at 6 for the wall that
  // follows.
  const struct {
    float z;
    bool walking;
  } walk[] = {{10.f, true}, {3.5f, true}, {2.5f, false}, {1.f, false}, {6.f, true}};
  for (const auto& w : walk) {
    SCOPED_TRACE(w.z);
    me.transform().set_position({0, 0, w.z});
    step();
    EXPECT_EQ(glm::length(motor(d).GetMovementDirection()) > 0.5f, w.walking);
    EXPECT_GT(motor(d).GetFacingDirection().z, 0.99f);  // faces the player
  }
  // At z = 3 the wall is between the droid at 0 and the player at 6.
  Object& wall = object("Wall", {0, 1, 3});
  step();
  box(wall, {6, 6, 0.5f});
  run(2.5f);
  EXPECT_TRUE(d.brain->IsAttacking());
  EXPECT_LT(glm::length(motor(d).GetMovementDirection()), 1e-4f) << "it stands where it lost him";
  run(0.7f);
  EXPECT_FALSE(d.brain->IsAttacking());
}

// Each droid of the waves, made from its template, has an attack and a return of its own: the
// player stepping into its spotting volume sets it on him, and losing him hands it back.
TEST_F(DroidBrain, EveryDroidTemplateAttacksWhenThePlayerStepsInAndReturnsWhenItLosesHim) {
  for (const char* kind : {"droid_hover", "droid_wheeled", "droid_walker", "droid_turret"}) {
    SCOPED_TRACE(kind);
    FPSPlayer& me = player({0, 0, 60});
    Object* root =
        world.scenes().instantiate(TemplateRef{kind}, {0, 0, 0}, glm::quat(1.f, 0.f, 0.f, 0.f));
    ASSERT_NE(root, nullptr);
    AI* brain = root->get_component_in_children<AI>(true);
    ASSERT_NE(brain, nullptr);
    ASSERT_TRUE(brain->behaviourOnSpotted && brain->behaviourOnLostTrack);
    // If both references led to one controller, losing the player would not change what the droid
    // does.
    EXPECT_NE(brain->behaviourOnSpotted.get(), brain->behaviourOnLostTrack.get());
    step();
    me.transform().set_position({0, 0, 3});
    run(0.5f);
    EXPECT_TRUE(brain->IsAttacking());
    EXPECT_FALSE(brain->IsReturning());
    // Calling this directly skips the wait for the droid to lose sight of him, so the same check
    // fits every template, whatever its attack does.
    brain->OnLostTrack();
    EXPECT_TRUE(brain->IsReturning());
    EXPECT_FALSE(brain->IsAttacking());
    world.destroy_scene_objects();
    FPSPlayer::instance.reset();
    step();
  }
}

// The walking droid as the battle's waves bring it: asleep until the player comes near, on
// its feet and after him once he is close, standing off to fire, and a wreck when destroyed.
TEST_F(DroidBrain, TheWalkingDroidOfTheWavesWakesHuntsFiresAndLeavesAWreck) {
  FPSPlayer& me = player({0, 0, 40});
  Object* root = world.scenes().instantiate(TemplateRef{"droid_walker"}, {0, 0, 0},
                                            glm::quat(1.f, 0.f, 0.f, 0.f));
  ASSERT_NE(root, nullptr);
  // The droid may be destroyed by the end of the test, so the last check goes through this
  // reference, which turns false when the object is gone, and not through the raw pointer.
  const Ref<Object> droid = root->ref();
  AI* brain = root->get_component_in_children<AI>(true);
  ASSERT_NE(brain, nullptr);
  step();
  EXPECT_FALSE(root->active_in_scene()) << "asleep while he is far";

  // At 20 he is near enough to wake the droid but not to be spotted; the two distances are
  // separate, and 9 is what sets off the attack.
  me.transform().set_position({0, 0, 20});
  run(0.5f);
  EXPECT_TRUE(root->active_in_scene());
  EXPECT_FALSE(brain->IsAttacking()) << "awake, not yet after him";

  me.transform().set_position({0, 0, 9});
  run(4.f);
  EXPECT_TRUE(brain->IsAttacking());
  // It starts 9 away, so a gap under 7.5 means it closed at least 1.5, and one over 5 that it
  // stopped well short of him.
  const float gap = glm::distance(root->transform().position(), me.transform().position());
  EXPECT_LT(gap, 7.5f) << "it walked at him";
  EXPECT_GT(gap, 5.f) << "and stood off";
  EXPECT_LT(me.hitPoints, me.maximumHitPoints) << "its projectiles reached him";

  // Read before the damage, because the droid's transform may no longer exist after it.
  const glm::vec3 fell = root->transform().position();
  root->get_component<DroidHealth>()->OnDamage(DamageInfo(10000.f));
  step();
  Object* wreck = nullptr;
  // The wreck is looked for among the world's root objects, so it must not be a child of the droid
  // it replaces.
  for (Object* o : world.roots())
    if (o->name() == "Walking Droid Wreck") wreck = o;
  ASSERT_NE(wreck, nullptr);
  EXPECT_TRUE(wreck->active_in_scene());
  EXPECT_LT(glm::distance(wreck->transform().position(), fell), 0.5f);
  EXPECT_FALSE(droid && droid->active_in_scene());
}

// The arc is split evenly to both sides of the turret's forward. An arc of 90 reaches 45 each way,
// so the head follows to 30 but stays at 0 for a player at 60, and a full circle reaches 180,
// which takes in 170.
TEST_F(DroidBrain, ATurretFollowsThePlayerOnlyWithinHalfItsArc) {
  const struct {
    const char* what;
    float arc;
    float playerBearing;  // degrees from the turret's forward, toward +x
    float headYaw;        // where the head ends up
  } cases[] = {
      {"90 arc, player at 30", 90, 30, 30},
      {"90 arc, player at 60", 90, 60, 0},
      {"full circle, player behind", 360, 170, 170},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const float r = glm::radians(c.playerBearing);
    // A bearing of 30 at 8 units gives x = 4 and z of about 6.9. The yaw is read back below with
    // atan2(x, z), the inverse of this.
    player({std::sin(r) * 8.f, 0, std::cos(r) * 8.f});
    Droid d = droid({0, 1, 0});
    // With a range of 0 the player at 8 is beyond the gun, so the head's tracking is tested apart
    // from any firing.
    d.root->add_component<ProjectileWeapon>()->rangeMax = 0.f;
    Object& head = object("Head", {0, 1, 0}, d.root);
    AI& b = brain(d);
    auto* attack = d.brainObject->add_component<StaticAttackController>();
    attack->head = head.ref();
    attack->rotationAngle = c.arc;
    attack->rotationSpeed = 1000.f;  // straight to the wanted rotation
    b.behaviourOnSpotted = ref_to(*attack);
    step();
    b.OnSpotted();
    run(0.5f);
    EXPECT_TRUE(b.IsReady());
    const glm::vec3 f = head.transform().forward();
    EXPECT_NEAR(glm::degrees(std::atan2(f.x, f.z)), c.headYaw, 0.5f);
    world.destroy_scene_objects();
    FPSPlayer::instance.reset();
    step();
  }
}

TEST_F(DroidBrain, ATurretThatLostThePlayerSwitchesOffAndBringsItsHeadBack) {
  player({0, 0, 30});
  Droid d = droid({0, 1, 0});
  Object& head = object("Head", {0, 1, 0}, d.root);
  AI& b = brain(d);
  auto* back = d.brainObject->add_component<StaticReturnController>();
  back->head = head.ref();
  back->rotationSpeed = 2.f;
  back->awake();  // its head is set after it woke
  b.behaviourOnLostTrack = ref_to(*back);
  // The head is turned only after awake() has run, so the rotation it should come back to is the
  // unturned one.
  head.transform().set_local_rotation(from_euler({0, 80, 0}));
  step();
  // Switched off first, so that the head can only come back if OnLostTrack switches the controller
  // on again.
  back->set_enabled(false);
  b.Activate(true);
  b.OnLostTrack();
  // The brain is off at once, while the head still needs time to swing back, so the return has to
  // keep working under an inactive brain.
  EXPECT_FALSE(b.IsActive());
  run(3.f);
  EXPECT_LT(angle_between(head.transform().local_rotation(), glm::quat(1, 0, 0, 0)), 1.f);
}

TEST_F(DroidBrain, APatrolWalksItsRouteInOrder) {
  // Each order lists the next point after every arrival, starting on the way to point 0. Round
  // wraps from 2 to 0; ping-pong turns back at the ends without visiting an end twice. A single
  // point must keep giving 0 and never step outside the list.
  const struct {
    const char* what;
    int points;
    bool pingPong;
    std::vector<int> order;
  } cases[] = {
      {"round", 3, false, {1, 2, 0, 1, 2}},        {"ping-pong", 3, true, {1, 2, 1, 0, 1}},
      {"ping-pong of two", 2, true, {1, 0, 1, 0}}, {"one point, ping-pong", 1, true, {0, 0, 0}},
      {"one point, round", 1, false, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Droid d = armed<HoverAttackMoveController>({0, 1, 0});
    d.root->get_component<Rigidbody>()->set_kinematic(true);
    auto* route = object("Route", {0, 0, 0}).add_component<PatrolRoute>();
    route->pingPong = c.pingPong;
    for (int i = 0; i < c.points; ++i)
      route->points.push_back(object("Point", {i * 5.f, 0, 10}).ref());
    auto* back = d.brainObject->get_component<ReturnMoveController>();
    back->patrolRoute = ref_to(*route);
    step();
    wake(d);
    d.brain->OnLostTrack();
    // Switching it off and on makes the controller choose its step afresh; the check below makes
    // sure it chose the patrol before the loop relies on nextPatrolPoint.
    back->set_enabled(false);
    back->set_enabled(true);
    ASSERT_EQ(back->onUpdate, ReturnMoveController::Step::Patrol);
    std::vector<int> order;
    for (size_t i = 0; i < c.order.size(); ++i) {
      // The droid is set right on its next point, one unit up at its own height, so each step
      // counts as an arrival and moves the route on by one.
      d.root->transform().set_position(route->GetPoint(back->nextPatrolPoint) + glm::vec3(0, 1, 0));
      step();
      order.push_back(back->nextPatrolPoint);
      const glm::vec3 towards = motor(d).GetMovementDirection();
      // Points lie 5 or more apart, so the direction must be cut to full pace. A NaN, as from
      // normalising a zero vector, would fail this comparison too.
      EXPECT_LE(glm::length(towards), 1.f + 1e-4f);
    }
    EXPECT_EQ(order, c.order);
    EXPECT_TRUE(back->enabled());  // a patrol never ends by itself
    world.destroy_scene_objects();
    step();
  }
}

TEST_F(DroidBrain, ANavigatingDroidIsHomeOnceItsPathIsReadyAndItIsWithinATenth) {
  auto& nav = world.add_service<NavService>(world);
  NavGeometry floor;
  floor.add_quad({-10, 0, -10}, {-10, 0, 10}, {10, 0, 10}, {10, 0, -10});
  ASSERT_TRUE(nav.build("floor", floor.vertices, floor.indices));
  player({0, 0, 30});
  // This droid has no body or motor, so the agent is what moves it, and its start at the origin is
  // the home it must reach.
  Droid d = droid({0, 0, 0});
  auto* agent = d.root->add_component<NavMeshAgent>();
  agent->stopping_distance = 0.f;  // an agent stopping right on its goal never gets below 0
  AI& b = brain(d);
  auto* back = d.brainObject->add_component<ReturnMoveController>();
  b.behaviourOnLostTrack = ref_to(*back);
  step();
  wake(d);
  ASSERT_TRUE(b.SupportsNavMesh());
  // Away from its start, sent back.
  ASSERT_TRUE(agent->warp({6, 0, 0}));
  // Off beforehand, so the check that it is enabled shows that OnLostTrack did it.
  back->set_enabled(false);
  b.OnLostTrack();
  EXPECT_EQ(back->onUpdate, ReturnMoveController::Step::NavMesh);
  EXPECT_TRUE(back->enabled());
  // The limit of 600 steps makes a droid that never gets home fail the check below instead of
  // hanging the test.
  for (int i = 0; i < 600 && back->enabled(); ++i) step();
  EXPECT_FALSE(back->enabled());
  EXPECT_FALSE(b.IsActive());
  EXPECT_LT(glm::distance(d.root->transform().position(), glm::vec3(0, 0, 0)), 0.2f);
}

TEST_F(DroidBrain, AWreckWithNoBurnSpeedBurnsOutAtOnce) {
  // Zero and negative speeds must both count as no burn at all, neither dividing by zero nor
  // burning for ever; 4 is the normal case to compare with.
  for (float speed : {0.f, -2.f, 4.f}) {
    SCOPED_TRACE(speed);
    Object* w = world.scenes().instantiate(TemplateRef{"droid_turret_wreck"});
    ASSERT_NE(w, nullptr);
    auto* wreck = w->get_component<DroidDestroyer>();
    wreck->destructionSpeed = speed;
    // The wreck removes itself, so w must not be used after the long run; this reference tells
    // whether it is gone.
    const Ref<Object> gone = w->ref();
    // A second after it starts the burn begins; without speed it is over at once.
    run(1.05f);
    EXPECT_EQ(w->find_child("Smoke")->active_self(), speed <= 0.f);
    run(6.f);
    EXPECT_FALSE(gone);
  }
}

TEST_F(DroidBrain, TheWheelsTurnWithTheRollAndAgainstEachOtherInATurn) {
  Droid d = droid({0, 0, 0});
  auto* motor = d.root->add_component<WheelerMovementMotor>();
  Object& left = object("WheelL", {-0.5f, 0.3f, 0}, d.root);
  Object& right = object("WheelR", {0.5f, 0.3f, 0}, d.root);
  motor->leftWheel = left.ref();
  motor->rightWheel = right.ref();
  // The wheels turn 10 degrees for each unit rolled, so the one unit below gives 10.
  motor->wheelMoveSpeed = 10.f;
  brain(d);
  step();
  wake(d);
  // Pitching forward tips the wheel's forward axis down, so the sign of y is flipped to make
  // rolling ahead positive. The arcsine is enough for these small angles, as it can't tell angles
  // past 90 apart.
  const auto pitch = [](Object& o) { return glm::degrees(std::asin(-o.transform().forward().y)); };
  d.root->transform().set_position({0, 0, 1});  // rolled 1 forward
  step();
  EXPECT_NEAR(pitch(left), 10.f, 0.1f);
  EXPECT_NEAR(pitch(right), 10.f, 0.1f);
  // Both wheels go back to zero so that the turn is measured without the 10 degrees left by the
  // roll.
  left.transform().set_local_rotation(glm::quat(1, 0, 0, 0));
  right.transform().set_local_rotation(glm::quat(1, 0, 0, 0));
  // Turning on the spot covers no distance, so all the wheel movement comes from the yaw. A turn
  // toward +x sends the left wheel forward by 5 and the right one back by 5.
  d.root->transform().set_rotation(from_euler({0, 5, 0}));  // turned 5 on the spot
  step();
  EXPECT_NEAR(pitch(left), 5.f, 0.1f);
  EXPECT_NEAR(pitch(right), -5.f, 0.1f);
}

}  // namespace
}  // namespace zx::test
