/*
 * Checks how scene and template files in JSON become objects in a world, and which problems the
 * content check reports for them. The tests write files to a temporary content folder, then load a
 * scene through the scene manager, run check_content over the folder, or do both. Loading puts its
 * complaints in the world's log, so an empty log means a load without problems. Recorder
 * components write their hooks to a shared journal, which shows what was created and in which
 * order.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/scene/content_check.h"
#include "tests/test_components.h"

namespace zx::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr float kDt = 1.f / 60.f;

// An interface a component implements beside Component, and a component whose field holds one.
class Greeter {
 public:
  virtual std::string greeting() const = 0;

 protected:
  // Protected, so outside code cannot delete a component through a Greeter pointer.
  ~Greeter() = default;
};
class Host : public Component, public Greeter {
  ZX_COMPONENT(Host)
 public:
  std::string word = "hi";
  std::string greeting() const override { return word; }
};
void Host::describe(Describe<Host>& d) {
  d.field("word", &Host::word);
}
class Caller : public Component {
  ZX_COMPONENT(Caller)
 public:
  // Typed by the interface, so it can hold any component that implements Greeter, and goes empty
  // when that component is destroyed.
  Ref<Greeter> greeter;
};
void Caller::describe(Describe<Caller>& d) {
  d.field("greeter", &Caller::greeter);
}

class SceneFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    register_test_components();
    // The journal is reached through a free function and not owned by the fixture, so entries of
    // an earlier test could spoil the exact comparisons.
    journal().clear();
    world.set_scenes(std::make_unique<SceneManager>(world, content.dir()));
  }
  std::vector<std::string> problems() {
    std::vector<std::string> out;
    for (auto& p : check_content(content.dir())) out.push_back(p.text());
    return out;
  }
  TempContent content;
  World world;
};

TEST_F(SceneFiles, FieldsReferencesAndTransformsLoad) {
  // A refers to B and B/Kid, which come later in the file, so references have to be bound after
  // the objects exist. Kid is inactive and must still be found.
  content.write("scenes/s.json", R"({"objects": [
    {"name": "A", "tag": "Player", "layer": 11, "position": [1, 2, 3], "rotation": [0, 90, 0],
     "components": [{"type": "Recorder", "value": 4, "amount": 0.5, "text": "hi",
                     "target": "B/Kid", "buddy": "B", "numbers": [1, 2, 3]}]},
    {"name": "B", "components": [{"type": "Recorder", "label": "b"}],
     "children": [{"name": "Kid", "active": false}]}]})");
  ASSERT_TRUE(world.scenes().load_now("s"));
  EXPECT_THAT(world.log().lines(), IsEmpty());
  Object* a = world.find("A");
  auto* r = a->get_component<Recorder>();
  EXPECT_EQ(r->value, 4);
  EXPECT_EQ(r->amount, 0.5f);
  EXPECT_EQ(r->text, "hi");
  EXPECT_THAT(r->numbers, ElementsAre(1, 2, 3));
  ASSERT_TRUE(r->target);
  EXPECT_EQ(r->target->path(), "B/Kid");
  ASSERT_TRUE(r->buddy);
  EXPECT_EQ(r->buddy->label, "b");
  EXPECT_EQ(a->tag(), "Player");
  EXPECT_EQ(a->layer(), 11);
  EXPECT_NEAR(a->transform().forward().x, 1.f, 1e-5f);
  EXPECT_EQ(a->transform().position(), glm::vec3(1, 2, 3));
  // Fields read back through the description, as the driver does.
  const ComponentType& t = Recorder::static_type();
  EXPECT_EQ(t.write_field(*r, *t.find_field("target")), "B/Kid");
  EXPECT_EQ(t.write_field(*r, *t.find_field("numbers")), Json::parse("[1,2,3]"));
}

TEST_F(SceneFiles, TemplatesNestAndResolvePathsFromTheirRoot) {
  // Both paths count from the template's root, whichever object holds the component: "Gun" is the
  // child, and "." on Gun's own Recorder means the root, not Gun.
  content.write("templates/unit.json", R"({"name": "Unit", "components": [
      {"type": "Recorder", "label": "u", "target": "Gun"}],
      "children": [{"name": "Gun", "components": [{"type": "Recorder", "label": "g", "target": "."}]}]})");
  // First comes from a file, Shot from the scene's own "templates" block; the name given at the
  // placing replaces the template's.
  content.write("scenes/s.json", R"({"objects": [
      {"template": "unit", "name": "First", "position": [5, 0, 0]},
      {"template": "bullet", "name": "Shot"}],
    "templates": {"bullet": {"name": "Bullet", "components": [{"type": "Quiet"}]}}})");
  ASSERT_TRUE(world.scenes().load_now("s"));
  EXPECT_THAT(world.log().lines(), IsEmpty());
  Object* first = world.find("First");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->get_component<Recorder>()->target->path(), "First/Gun");
  EXPECT_EQ(world.find("First/Gun")->get_component<Recorder>()->target.get(), first);
  EXPECT_NE(world.find("Shot")->get_component<Quiet>(), nullptr);

  // Run-time copies run created and enabled inside the call, and resolve inside themselves.
  journal().clear();
  // No name is given here, so the copy keeps "Unit" and its inner paths start there. The hooks
  // have run by the time the call returns, parent before child, without a step of the world.
  Object* copy = world.scenes().instantiate(TemplateRef{"unit"}, {0, 0, 9}, glm::quat(1, 0, 0, 0));
  ASSERT_NE(copy, nullptr);
  EXPECT_THAT(journal(),
              ElementsAre("Unit.u:awake", "Unit.u:enable", "Gun.g:awake", "Gun.g:enable"));
  EXPECT_EQ(copy->get_component<Recorder>()->target->path(), "Unit/Gun");
  EXPECT_EQ(copy->transform().position(), glm::vec3(0, 0, 9));
  EXPECT_NE(world.scenes().instantiate(TemplateRef{"bullet"}), nullptr);  // the scene's own
  // An unknown template gives null and a line in the log under the active scene's file.
  EXPECT_EQ(world.scenes().instantiate(TemplateRef{"nothing"}), nullptr);
  EXPECT_TRUE(world.log().contains("scenes/s.json: missing template 'nothing'"));
}

// A template file is read once per run: later instances, in this scene or the next, are built
// from what was read then, while the content check reads the files as they are now.
TEST_F(SceneFiles, ATemplateFileIsReadOncePerRun) {
  content.write("templates/unit.json",
                R"({"name": "Unit", "components": [{"type": "Recorder", "label": "first"}]})");
  content.write("scenes/s.json", R"({"objects": [{"template": "unit"}]})");
  ASSERT_TRUE(world.scenes().load_now("s"));
  // The new text differs in two ways that would show if it were read: the label is gone, and the
  // buddy would log a dangling reference.
  content.write("templates/unit.json",
                R"({"name": "Unit", "components": [{"type": "Recorder", "buddy": "Gone"}]})");
  Object* copy = world.scenes().instantiate(TemplateRef{"unit"});
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->get_component<Recorder>()->label, "first");
  ASSERT_TRUE(world.scenes().load_now("s"));
  world.step(kDt);
  ASSERT_NE(world.find("Unit"), nullptr);
  EXPECT_EQ(world.find("Unit")->get_component<Recorder>()->label, "first");
  EXPECT_THAT(world.log().lines(), IsEmpty());
  EXPECT_THAT(problems(),
              ::testing::Contains(
                  "templates/unit.json: components/Recorder/buddy: dangling reference 'Gone'"));
}

TEST_F(SceneFiles, AnInstanceSetsFieldsOfItsTemplateWithPathsOfThePlacingScene) {
  content.write("templates/unit.json", R"({"name": "Unit", "components": [
      {"type": "Recorder", "label": "u", "value": 1}],
      "children": [{"name": "Gun", "components": [{"type": "Recorder", "label": "g"}]}]})");
  // Under "set" the first key is a path inside the template, the next a component type, then its
  // fields. The values are read in the placing scene, so "Lamp" is the scene's object although the
  // template has none of that name.
  content.write("scenes/s.json", R"({"objects": [
      {"name": "Lamp"},
      {"template": "unit", "name": "First",
       "set": {".": {"Recorder": {"value": 7}}, "Gun": {"Recorder": {"target": "Lamp", "enabled": false}}}}]})");
  ASSERT_TRUE(world.scenes().load_now("s"));
  EXPECT_THAT(world.log().lines(), IsEmpty());
  EXPECT_EQ(world.find("First")->get_component<Recorder>()->value, 7);
  auto* gun = world.find("First/Gun")->get_component<Recorder>();
  EXPECT_EQ(gun->target.get(), world.find("Lamp"));
  EXPECT_FALSE(gun->enabled());

  // A path or a component the template does not have is refused with where it was.
  content.write("scenes/bad.json", R"({"objects": [{"template": "unit",
       "set": {"Barrel": {"Recorder": {}}, "Gun": {"Quiet": {}}}}]})");
  // The path in the message uses the index objects[0] because this placing has no name.
  EXPECT_THAT(
      problems(),
      ::testing::IsSupersetOf(
          {"scenes/bad.json: objects[0]/set/Barrel: no such object in the template",
           "scenes/bad.json: objects[0]/set/Gun/Quiet: the object has no component 'Quiet'"}));
}

TEST_F(SceneFiles, BackgroundLoadHoldsAtExactlyPointNineUntilAllowed) {
  content.write("scenes/a.json", R"({"objects": [{"name": "InA"}]})");
  content.write("scenes/b.json",
                R"({"objects": [{"name": "InB", "components": [{"type": "Recorder"}]}]})");
  ASSERT_TRUE(world.scenes().load_now("a"));
  auto op = world.scenes().load_async("b");
  ASSERT_NE(op, nullptr);
  // Has to be set before the stepping starts, or the load could finish within the loop.
  op->allow_scene_activation = false;
  std::vector<float> progress;
  for (int i = 0; i < 10; ++i) {
    world.step(kDt);
    progress.push_back(op->progress());
  }
  EXPECT_FLOAT_EQ(progress.front(), 0.3f);
  // An exact comparison: the held value must be the float 0.9f itself, not a sum that comes near
  // it.
  EXPECT_EQ(progress.back(), 0.9f);  // exactly
  EXPECT_FALSE(op->is_done());
  EXPECT_EQ(world.scenes().active_scene(), "a");
  EXPECT_THAT(journal(), IsEmpty());  // nothing of b was created while held
  op->allow_scene_activation = true;
  // One step after the release is enough to swap the scenes: b's objects are made, a's are gone,
  // and progress goes to 1.
  world.step(kDt);
  EXPECT_TRUE(op->is_done());
  EXPECT_EQ(op->progress(), 1.f);
  EXPECT_EQ(world.scenes().active_scene(), "b");
  EXPECT_NE(world.find("InB"), nullptr);
  EXPECT_EQ(world.find("InA"), nullptr);
}

TEST_F(SceneFiles, APersistentRootOutlivesItsSceneAndIsBuiltOncePerRun) {
  // User refers to Keep both as an object and as a component, so each later load has to bind a new
  // User to the Keep that survived.
  content.write("scenes/s.json", R"({"objects": [
    {"name": "Keep", "persistent": true, "components": [{"type": "Recorder", "label": "k"}]},
    {"name": "User", "components": [{"type": "Recorder", "target": "Keep", "buddy": "Keep"}]}]})");
  content.write("scenes/other.json", R"({"objects": [{"name": "O"}]})");
  ASSERT_TRUE(world.scenes().load_now("s"));
  EXPECT_THAT(world.log().lines(), IsEmpty());
  Object* keep = world.find("Keep");
  ASSERT_NE(keep, nullptr);
  EXPECT_TRUE(keep->persistent());
  EXPECT_FALSE(world.find("User")->persistent());
  keep->get_component<Recorder>()->value = 7;  // what it holds must survive
  world.step(kDt);

  // Through another scene and back, twice: one object, the same one, its hooks run once.
  for (int round = 0; round < 2; ++round) {
    // Leaving s destroys User, which is not persistent, but not Keep. On the way back the file
    // lists Keep again; the loader must use the living one, with its value of 7, and not build a
    // second.
    ASSERT_TRUE(world.scenes().load_now("other"));
    EXPECT_EQ(world.find("Keep"), keep);
    EXPECT_EQ(world.find("User"), nullptr);
    ASSERT_TRUE(world.scenes().load_now("s"));
    world.step(kDt);
    int keeps = 0;
    // Counted over the roots, since find() gives back one object and would hide a duplicate.
    for (Object* r : world.roots()) keeps += r->name() == "Keep" ? 1 : 0;
    EXPECT_EQ(keeps, 1);
    EXPECT_EQ(world.find("Keep"), keep);
    EXPECT_EQ(keep->get_component<Recorder>()->value, 7);
    auto* user = world.find("User")->get_component<Recorder>();
    EXPECT_EQ(user->target.get(), keep);
    EXPECT_EQ(user->buddy.get(), keep->get_component<Recorder>());
  }
  world.scenes().reload();
  world.step(kDt);
  EXPECT_EQ(world.find("Keep"), keep);
  // The journal is not cleared during this test, so the single awake covers all four times s was
  // loaded, the reload included.
  EXPECT_THAT(journal_with("Keep.k:awake"), ElementsAre("Keep.k:awake"));
  EXPECT_THAT(journal_with("Keep.k:destroy"), IsEmpty());
}

TEST_F(SceneFiles, OnlyASceneRootCanBePersistent) {
  content.write("templates/crate.json", R"({"name": "Crate", "persistent": true})");
  content.write("scenes/bad.json", R"({"objects": [
    {"name": "A", "persistent": "yes"},
    {"name": "B", "children": [{"name": "Kid", "persistent": true}]},
    {"template": "crate"}]})");
  // Adds no problems: an explicit false is accepted, and a template without the key can be made
  // persistent where a scene places it as a root.
  content.write("scenes/good.json", R"({"objects": [
    {"name": "A", "persistent": false}, {"template": "crate2", "persistent": true}]})");
  content.write("templates/crate2.json", R"({"name": "Crate2"})");
  // crate.json is listed twice because templates are checked both where a scene places them and as
  // files of their own.
  EXPECT_THAT(problems(),
              ElementsAre("scenes/bad.json: objects/A/persistent: expected a bool, found \"yes\"",
                          "scenes/bad.json: objects/B/children/Kid/persistent: only a root object "
                          "of a scene can be persistent",
                          "templates/crate.json: persistent: only a root object of a scene can be "
                          "persistent",
                          "templates/crate.json: persistent: only a root object of a scene can be "
                          "persistent"));
}

TEST_F(SceneFiles, ContentCheckNamesFilePathAndProblem) {
  content.write("clips/shot.wav", "RIFF");
  content.write("scenes/good.json",
                R"({"objects": [{"name": "A", "components": [{"type": "Recorder"}]}]})");
  content.write("scenes/syntax.json", R"({"objects": [ {"name": "A",, } ]})");
  content.write("scenes/bad.json", R"({"objects": [
    {"name": "A", "components": [
      {"type": "Recorder", "value": "seven", "target": "Nowhere", "numbers": [1, "x"], "colour": 1},
      {"type": "Mystery"}]},
    {"template": "ghost"},
    {"name": "B", "layer": 40, "wings": true}]})");
  content.write("templates/broken.json",
                R"({"name": "T", "components": [{"type": "Recorder", "buddy": "Gone"}]})");
  // The order is part of the expectation. Within the Recorder the field problems come in
  // alphabetical order of field name, and a file's dangling references come after its other
  // problems, as a path can be judged once all objects are known. For the syntax error the text
  // after "syntax: " is left open.
  EXPECT_THAT(
      problems(),
      ElementsAre(
          "scenes/bad.json: objects/A/components/Recorder/colour: unknown field of Recorder",
          "scenes/bad.json: objects/A/components/Recorder/numbers[1]: expected an int, found \"x\"",
          "scenes/bad.json: objects/A/components/Recorder/value: expected an int, found \"seven\"",
          "scenes/bad.json: objects/A/components/Mystery: unknown component 'Mystery'",
          "scenes/bad.json: objects[1]: missing template 'ghost'",
          "scenes/bad.json: objects/B/layer: expected a layer 0..31, found 40",
          "scenes/bad.json: objects/B/wings: unknown key",
          "scenes/bad.json: objects/A/components/Recorder/target: dangling reference 'Nowhere'",
          ::testing::StartsWith("scenes/syntax.json: objects[0]/name: syntax: "),
          "templates/broken.json: components/Recorder/buddy: dangling reference 'Gone'"));
  // A broken scene still loads what it can; its problems go to the log.
  ASSERT_TRUE(world.scenes().load_now("bad"));
  EXPECT_TRUE(world.log().contains("scenes/bad.json: objects/B/wings: unknown key"));
  EXPECT_NE(world.find("B"), nullptr);
  // A file that cannot be parsed is refused as a whole, and the scene loaded before it stays
  // active.
  EXPECT_FALSE(world.scenes().load_now("syntax"));
  EXPECT_EQ(world.scenes().active_scene(), "bad");
}

TEST_F(SceneFiles, AFieldHoldsAComponentThroughAnInterfaceItImplements) {
  registry().add<Host>();
  registry().add<Caller>();
  // The greeter field names an object, not a component. Of A's components Quiet does not implement
  // Greeter, so the first Host is taken; the second is there for the look-ups to find once the
  // first is destroyed.
  content.write("scenes/s.json", R"({"objects": [
    {"name": "A", "components": [{"type": "Quiet"}, {"type": "Host", "word": "first"},
                                 {"type": "Host", "word": "second"}]},
    {"name": "C", "components": [{"type": "Caller", "greeter": "A"}]}]})");
  content.write("scenes/bad.json", R"({"objects": [
    {"name": "B", "components": [{"type": "Quiet"}]},
    {"name": "C", "components": [{"type": "Caller", "greeter": "B"}]}]})");
  EXPECT_THAT(problems(), ElementsAre("scenes/bad.json: objects/C/components/Caller/greeter: "
                                      "object 'B' has no component of the field's type"));
  ASSERT_TRUE(world.scenes().load_now("s"));
  Object& a = *world.find("A");
  auto* caller = world.find("C")->get_component<Caller>();
  ASSERT_TRUE(caller->greeter);
  EXPECT_EQ(caller->greeter->greeting(), "first");
  const ComponentType& t = Caller::static_type();
  // Written as the object's path, the same text it was read from.
  EXPECT_EQ(t.write_field(*caller, *t.find_field("greeter")), "A");
  EXPECT_EQ(a.get_interfaces<Greeter>().size(), 2u);
  EXPECT_EQ(world.find_interface<Greeter>().get(), caller->greeter.get());

  // The handle goes empty with its component, and the look-ups pass over it.
  world.destroy(*a.get_components<Host>()[0]);
  EXPECT_FALSE(caller->greeter);
  EXPECT_EQ(t.write_field(*caller, *t.find_field("greeter")), Json());
  ASSERT_TRUE(a.get_interface<Greeter>());
  EXPECT_EQ(a.get_interface<Greeter>()->greeting(), "second");
  EXPECT_EQ(world.find_interface<Greeter>()->greeting(), "second");
  world.destroy(a);
  world.step(kDt);
  EXPECT_FALSE(world.find_interface<Greeter>());
}

TEST_F(SceneFiles, ContentNamesCannotLeaveTheContentFolder) {
  // A name that climbs out of the folder is treated like one that does not exist: the check
  // reports a missing template, and load() fails for such a scene name.
  content.write("scenes/s.json", R"({"objects": [{"template": "../../etc/passwd"}]})");
  EXPECT_THAT(problems(),
              ElementsAre("scenes/s.json: objects[0]: missing template '../../etc/passwd'"));
  EXPECT_FALSE(world.scenes().load("../s"));
}

}  // namespace
}  // namespace zx::test
