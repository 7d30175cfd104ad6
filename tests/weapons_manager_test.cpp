// The weapon manager on the real weapon template: upgrades from the Profile, the first weapon,
// the weapon buttons, cycling and the offhand grenade.

#include <algorithm>

#include "player/FPSRigidBodyWalker.h"
#include "player/GrenadeProjectile.h"
#include "state/battle_session.h"
#include "tests/weapons_fixture.h"

namespace zx::weapons_test {
namespace {

using WeaponManager = WeaponsTest;

// Level n of a table, as the template holds it.
int at(const std::vector<int>& table, size_t level) {
  // Throws on a level the table does not have, so the test fails there instead of comparing
  // against stray memory.
  return table.at(level);
}

// Counts lines, not occurrences. The log keeps growing through a test, so a count of 1 after
// several setups means the line was written once.
size_t lines_with(const Log& log, const std::string& part) {
  return std::count_if(log.lines().begin(), log.lines().end(),
                       [&](const Log::Line& l) { return l.text.find(part) != std::string::npos; });
}

TEST_F(WeaponManager, UpgradeLevelsFromTheProfileSetTheWeaponsOfTheirRecords) {
  // Written before the player is spawned: the levels are read when the weapons come up, one frame
  // later.
  profile().set_int("weapon_1_clipsize", 2);
  profile().set_int("weapon_1_damage", 3);
  profile().set_int("weapon_2_stability", 4);
  spawn_player();
  step(1.f / 60);

  const auto& inv = weapons_->WeaponInventory;
  ASSERT_GE(inv.size(), 4u);
  // Record 1 is the rifle, record 2 the sniper rifle, record 3 the rocket launcher.
  WeaponBehavior& rifle = weapon(inv[1].WeaponNumber);
  // The clip level sets three things: the clip's capacity, the rounds per reload and the rounds
  // loaded.
  EXPECT_EQ(rifle.bulletsPerClip, at(inv[1].ClipSize, 2));
  EXPECT_EQ(rifle.bulletsToReload, at(inv[1].ClipSize, 2));
  EXPECT_EQ(rifle.bulletsLeft, at(inv[1].ClipSize, 2));
  EXPECT_EQ(rifle.damage, at(inv[1].DamageList, 3));
  EXPECT_EQ(rifle.ammo, at(inv[1].AmmoList, 0));

  WeaponBehavior& sniper = weapon(inv[2].WeaponNumber);
  // The stability key picks from AmmoList: level 4 gives the sniper its ammo, while the rifle,
  // with no such key, reads entry 0 above.
  EXPECT_EQ(sniper.ammo, at(inv[2].AmmoList, 4));
  EXPECT_EQ(sniper.bulletsPerClip, at(inv[2].ClipSize, 0));
  EXPECT_EQ(sniper.damage, at(inv[2].DamageList, 0));

  // Absent keys read level 0, which must be a weapon that works.
  WeaponBehavior& rocket = weapon(inv[3].WeaponNumber);
  EXPECT_EQ(rocket.bulletsPerClip, at(inv[3].ClipSize, 0));
  EXPECT_GT(rocket.bulletsPerClip, 0);
  EXPECT_GT(rocket.damage, 0);
  EXPECT_GT(rocket.ammo, 0);
  EXPECT_EQ(lines_with(world().log(), "PlayerWeapons"), 0u);
}

TEST_F(WeaponManager, OutOfRangeLevelsAndChoiceAreClampedAndLoggedOnceAcrossRespawns) {
  profile().set_int("weapon_1_clipsize", 99);
  profile().set_int("weapon_2_damage", -3);
  profile().set_int("MyWeapon", 42);
  spawn_player();
  step(1.f / 60);

  const auto& inv = weapons_->WeaponInventory;
  WeaponBehavior& rifle = weapon(inv[1].WeaponNumber);
  // 99 is cut to the last entry and -3 to the first. The choice of 42 becomes the last place in
  // WeaponOrderNumber, which currentWeaponEquiped holds; currentWeapon is the weapon index found
  // there.
  EXPECT_EQ(rifle.bulletsPerClip, inv[1].ClipSize.back());
  EXPECT_EQ(weapon(inv[2].WeaponNumber).damage, inv[2].DamageList.front());
  const int last = static_cast<int>(weapons_->WeaponOrderNumber.size()) - 1;
  EXPECT_EQ(weapons_->currentWeaponEquiped, last);
  EXPECT_EQ(weapons_->currentWeapon, weapons_->WeaponOrderNumber[last]);
  EXPECT_EQ(weapons_->CurrentWeaponBehaviorComponent.get(),
            &weapon(weapons_->WeaponOrderNumber[last]));

  // Runs the setup again with the same profile; the counts below must not rise to 2.
  weapons_->StartSetup();  // a respawn
  const Log& log = world().log();
  EXPECT_EQ(lines_with(log, "\"weapon_1_clipsize\" is 99"), 1u);
  EXPECT_EQ(lines_with(log, "\"weapon_2_damage\" is -3"), 1u);
  EXPECT_EQ(lines_with(log, "weapon choice 42"), 1u);
}

TEST_F(WeaponManager, BrokenTablesSkipTheirStepAndLogOnce) {
  spawn_player();
  // Adds a record for a weapon the template does not have; the next line empties a table. Both
  // happen before the first setup, as no frame is stepped in this test.
  weapons_->WeaponInventory.push_back({/*WeaponNumber*/ 17, {5}, {5}, {5}});
  weapons_->WeaponInventory[2].ClipSize.clear();
  const int sniper_clip = weapon(weapons_->WeaponInventory[2].WeaponNumber).bulletsPerClip;
  // The key makes the setup look into the emptied table; the clip size noted above must come
  // through unchanged.
  profile().set_int("weapon_2_clipsize", 1);
  weapons_->StartSetup();
  weapons_->StartSetup();

  EXPECT_EQ(weapon(weapons_->WeaponInventory[2].WeaponNumber).bulletsPerClip, sniper_clip);
  EXPECT_EQ(lines_with(world().log(), "names weapon 17"), 1u);
  EXPECT_EQ(lines_with(world().log(), "\"weapon_2_clipsize\" is 1 but the table is empty"), 1u);

  // With no order there is nothing to turn button 2 into a weapon, so the press must leave the
  // choice at the 0 that the setup stored.
  weapons_->WeaponOrderNumber.clear();
  weapons_->WeaponButtonPressed(2);
  EXPECT_EQ(profile().get_int("MyWeapon", -1), 0);  // unchanged
  EXPECT_EQ(lines_with(world().log(), "WeaponOrderNumber is empty"), 1u);
}

TEST_F(WeaponManager, AnAbsentChoiceIsStoredAsZeroAndItsWeaponIsTheOnlyOneOut) {
  spawn_player();
  step(1.f / 60);
  EXPECT_TRUE(profile().has_key("MyWeapon"));
  // The fallback of -1 tells a stored 0 from a key that is not there.
  EXPECT_EQ(profile().get_int("MyWeapon", -1), 0);
  const int index = weapons_->WeaponOrderNumber[0];
  EXPECT_EQ(weapons_->currentWeapon, index);
  for (int i = 0; i < static_cast<int>(weapons_->weaponOrder.size()); ++i)
    EXPECT_EQ(weapons_->weaponOrder[i]->active_self(), i == index) << i;
}

TEST_F(WeaponManager, WeaponButtonStoresTheChoiceAndSwapsWeaponsAfterLoweringTheOldOne) {
  ready_player();
  const int from = weapons_->currentWeapon;
  const int to = weapons_->WeaponOrderNumber[3];
  ASSERT_NE(from, to);

  // The choice, the equipped place and the current component change at once; the weapon objects
  // swap later.
  weapons_->WeaponButtonPressed(3);
  EXPECT_EQ(profile().get_int("MyWeapon", -1), 3);
  EXPECT_EQ(weapons_->currentWeaponEquiped, 3);
  EXPECT_EQ(weapons_->CurrentWeaponBehaviorComponent.get(), &weapon(to));
  // The old weapon goes down first and cannot fire meanwhile.
  EXPECT_TRUE(weapon(from).lowered);
  EXPECT_TRUE(weapons_->weaponOrder[from]->active_self());
  EXPECT_FALSE(weapons_->weaponOrder[to]->active_self());
  // Fire() on the lowered weapon must be refused, so its shot count is compared before and after.
  const int shots = weapon(from).shotsFired;
  weapon(from).Fire();
  EXPECT_EQ(weapon(from).shotsFired, shots);

  step(weapons_->lowerTime + 2.f / 60);
  EXPECT_FALSE(weapons_->weaponOrder[from]->active_self());
  EXPECT_TRUE(weapons_->weaponOrder[to]->active_self());
  EXPECT_FALSE(weapon(to).lowered);
  EXPECT_FALSE(weapon(to).CanFire()) << "still coming up";
  // Being active is not enough to fire: the new weapon has to rise for readyTimeAmt first.
  step(weapon(to).readyTimeAmt + 2.f / 60);
  EXPECT_TRUE(weapon(to).CanFire());
}

TEST_F(WeaponManager, NextAndPreviousCycleTheWeaponsHeldPastGrenadesAndStoreTheirNumber) {
  ready_player();
  // Not held, so next from the rifle must go on to the knife.
  weapon(kSniper).haveWeapon = false;
  ASSERT_EQ(weapons_->currentWeapon, kRifle);

  struct Press {
    bool next;
    int weapon;
  };
  // Rifle, (no sniper), knife, (grenade offhand), rocket launcher, and round again.
  for (Press p : {Press{true, kKnife}, Press{true, kRocket}, Press{true, kRifle},
                  Press{false, kRocket}, Press{false, kKnife}}) {
    if (p.next)
      input_->selectNextPress = true;
    else
      input_->selectPrevPress = true;
    step(1.f / 60);
    EXPECT_EQ(weapons_->currentWeapon, p.weapon);
    // The profile stores a place in WeaponOrderNumber, not a weapon index, so it is looked up
    // there before the two are compared.
    const int stored = profile().get_int("MyWeapon", -1);
    ASSERT_GE(stored, 0);
    ASSERT_LT(stored, static_cast<int>(weapons_->WeaponOrderNumber.size()));
    EXPECT_EQ(weapons_->WeaponOrderNumber[stored], p.weapon);
    step(0.5f);
  }
}

TEST_F(WeaponManager, AnOffhandGrenadeLeavesTheWeaponInHandAndComesBack) {
  ready_player();
  WeaponBehavior& rifle = weapon(kRifle);
  WeaponBehavior& grenade = weapon(kGrenade);
  // Clip and reserve are added up, so a reload after the throw does not change the sum and one
  // grenade means exactly one less.
  const int grenades = grenade.bulletsLeft + grenade.ammo;
  ASSERT_GT(grenades, 0);

  input_->grenadeHold = true;
  step(1.f / 60);
  EXPECT_TRUE(weapons_->offhandThrowActive);
  EXPECT_EQ(weapons_->CurrentWeaponBehaviorComponent.get(), &rifle);
  EXPECT_FALSE(rifle.CanFire());
  EXPECT_EQ(world().find_objects_of_type<GrenadeProjectile>().size(), 1u);
  EXPECT_EQ(grenade.bulletsLeft + grenade.ammo, grenades - 1);

  step(0.2f);  // still holding: one press, one grenade
  EXPECT_EQ(world().find_objects_of_type<GrenadeProjectile>().size(), 1u);
  input_->grenadeHold = false;
  // With the 0.2 s above, this is past the end of the throw: the grenade is put away and the rifle
  // can fire again.
  step(weapons_->offhandThrowTime);
  EXPECT_FALSE(weapons_->offhandThrowActive);
  EXPECT_FALSE(weapons_->weaponOrder[kGrenade]->active_self());
  EXPECT_TRUE(rifle.CanFire());
}

TEST_F(WeaponManager, OnTheRealPlayerTheWeaponInHandIsPublishedAndSetsTheWalkSpeed) {
  Object* body =
      world().scenes().instantiate(TemplateRef{"player"}, {0.f, 1.f, 0.f}, glm::quat(1, 0, 0, 0));
  ASSERT_NE(body, nullptr);
  // The player template carries the weapon object under its weapon holder.
  if (!body->get_component_in_children<PlayerWeapons>(true)) {
    // If the player comes without weapons, they are placed under the holder here, so the test
    // works with both forms of the template.
    Object* holder = body->find_child("CameraRig/Main Camera/Weapon Holder");
    ASSERT_NE(holder, nullptr);
    ASSERT_NE(world().scenes().instantiate(TemplateRef{"player_weapons"}, &holder->transform()),
              nullptr);
  }
  weapons_ = body->get_component_in_children<PlayerWeapons>(true);
  FPSPlayer* core = body->get_component<FPSPlayer>();
  FPSRigidBodyWalker* walker = body->get_component<FPSRigidBodyWalker>();
  ASSERT_TRUE(weapons_ && core && walker);
  step(1.f);

  auto expected_speed = [&](const WeaponBehavior& w) {
    // A weapon of weight 20 leaves 80 percent of the speed; with PlayerSen at its fallback of 0.5
    // that makes 0.4 x PlayerSpeed.
    return battle_session().PlayerSpeed * profile().get_float("PlayerSen", 0.5f) *
           (1.f - w.MyWeight / 100.f);
  };
  EXPECT_EQ(core->WeaponBehaviorComponent.get(), weapons_->CurrentWeaponBehaviorComponent.get());
  EXPECT_FLOAT_EQ(walker->walkSpeed, expected_speed(*weapons_->CurrentWeaponBehaviorComponent));

  weapons_->WeaponButtonPressed(2);
  step(1.f);
  WeaponBehavior& chosen = weapon(weapons_->WeaponOrderNumber[2]);
  EXPECT_EQ(core->WeaponBehaviorComponent.get(), &chosen);
  // With equal weights the last check would also pass for a speed that was not updated.
  EXPECT_NE(chosen.MyWeight, weapon(weapons_->WeaponOrderNumber[0]).MyWeight);
  EXPECT_FLOAT_EQ(walker->walkSpeed, expected_speed(chosen));
}

}  // namespace
}  // namespace zx::weapons_test
