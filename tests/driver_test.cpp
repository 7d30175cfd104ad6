/*
 * Checks the script driver in process, from single words up to whole scripts, and then the Engine
 * that sets up such a world itself. A line is split into tokens, its first word picks a command,
 * selectors and values are resolved against the loaded scene, and the result is a status whose
 * error text is empty on success. The fixture keeps one world, one profile store and one driver
 * for a test, so a later line sees what earlier ones changed. Many tests compare exact error texts
 * and then look at the counters to see whether anything moved.
 */
#include "app/driver.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>

#include "app/demo_components.h"
#include "app/engine.h"
#include "platform/core/world.h"
#include "platform/scene/describe.h"
#include "platform/scene/scene_manager.h"
#include "platform/storage/profile_store.h"
#include "tests/test_files.h"

namespace zx {
namespace {

namespace fs = std::filesystem;
using test::write_file;
using Json = nlohmann::json;

fs::path make_temp_dir(const char* stem) {
  std::string pattern = (fs::path(::testing::TempDir()) / (std::string(stem) + "_XXXXXX")).string();
  EXPECT_NE(mkdtemp(pattern.data()), nullptr);
  return pattern;
}

// Panel carries two counters and a caption; Off is an inactive root with a child.
constexpr const char* kScene = R"({"objects": [
  {"name": "Panel",
   "components": [{"type": "Counter", "display": "Panel/Caption", "goal": 3},
                  {"type": "Counter", "count": 10},
                  {"type": "Caption", "text": "hello"}],
   "children": [{"name": "Caption", "components": [{"type": "Caption"}]},
                {"name": "Closed", "active": false}]},
  {"name": "Lamp",
   "components": [{"type": "Beacon", "light": "Lamp/Bulb", "interval": 0.5, "blinking": false}],
   "children": [{"name": "Bulb"}]},
  {"name": "Off", "active": false, "components": [{"type": "Counter"}],
   "children": [{"name": "Inner"}]}
]})";

// Builds the pieces of an engine by hand around kScene. Output and errors go to string streams, so
// dumps and script messages can be compared as text.
class DriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Scene files name components by type, so the types must be registered before the scene is
    // loaded.
    register_app_components(registry());
    dir_ = make_temp_dir("driver");
    write_file(dir_ / "content" / "scenes" / "test.json", kScene);
    world_ = std::make_unique<World>(7);
    profile_ = std::make_unique<ProfileStore>(dir_ / "profile.db");
    world_->set_profile(profile_.get());
    world_->set_scenes(std::make_unique<SceneManager>(*world_, dir_ / "content"));
    ASSERT_TRUE(world_->scenes().load_now("test"));
    driver_ = std::make_unique<Driver>(*world_, profile_.get());
    driver_->set_output(out_);
    driver_->set_errors(err_);
  }
  void TearDown() override {
    // Users go before what they use: the driver refers to the world and the store, and the world
    // to the store. The store is gone before its folder is removed.
    driver_.reset();
    world_.reset();
    profile_.reset();
    fs::remove_all(dir_);
  }

  // Runs one line and returns its error text; an empty string means success.
  std::string run(const std::string& line) { return driver_->run_line(line).error; }
  // In the scene's order: [0] starts at 0 with goal 3 and writes to Panel/Caption, [1] starts at
  // 10 with no display.
  std::vector<Counter*> panel_counters() {
    return world_->find("Panel")->get_components<Counter>();
  }

  fs::path dir_;
  std::unique_ptr<ProfileStore> profile_;
  std::unique_ptr<World> world_;
  std::unique_ptr<Driver> driver_;
  std::ostringstream out_, err_;
};

TEST(DriverWords, TokenizeSplitsQuotesBracketsAndComments) {
  struct Case {
    const char* line;
    std::vector<Token> words;
  };
  // A token's second value marks it as quoted, which later keeps "5" a text. A # inside a word, as
  // in @Counter#2, starts no comment; brackets keep their spaces and quotes as written; y"z w"
  // joins into one quoted word.
  const Case cases[] = {
      {"frames 3", {{"frames"}, {"3"}}},
      {"  call\tA/B   add 2  # a comment", {{"call"}, {"A/B"}, {"add"}, {"2"}}},
      {R"(expect text X "a b \"c\" \\ d")",
       {{"expect"}, {"text"}, {"X"}, {R"(a b "c" \ d)", true}}},
      {R"(set v [1, 2, "a b"] {"k": [3]})",
       {{"set"}, {"v"}, {R"([1, 2, "a b"])"}, {R"({"k": [3]})"}}},
      {"call @Counter#2 add", {{"call"}, {"@Counter#2"}, {"add"}}},
      {R"(x "" y"z w")", {{"x"}, {"", true}, {"yz w", true}}},
      {"# nothing but a comment", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    std::vector<Token> words;
    EXPECT_EQ(tokenize(c.line, words), "") << c.line;
    EXPECT_EQ(words, c.words) << c.line;
  }
}

TEST(DriverWords, TokenizeRefusesBrokenLines) {
  // These are raw strings, so the second row holds a backslash followed by an n, not a line break.
  const std::pair<const char*, const char*> cases[] = {
      {R"(say "open)", "unterminated quote"},
      {R"(say "a\n")", "unknown escape"},
      {"set x [1, 2", "unclosed '['"},
      {"set x [1}", "mismatched '}'"},
      {"set x [1]y", "unexpected 'y' after a bracketed value"},
  };
  for (auto [line, error] : cases) {
    std::vector<Token> words;
    EXPECT_NE(tokenize(line, words).find(error), std::string::npos) << line;
  }
}

TEST(DriverWords, ValuesAreJsonOrText) {
  // An unquoted word that parses as JSON becomes that value; anything else, and any quoted word,
  // stays text: 5 gives a number, "5" and Canvas/Yes give strings.
  const std::pair<Token, Json> cases[] = {
      {{"5"}, 5},          {{"-2.5"}, -2.5}, {{"true"}, true},   {{"null"}, nullptr},
      {{"[1,2]"}, {1, 2}}, {{"abc"}, "abc"}, {{"5", true}, "5"}, {{"Canvas/Yes"}, "Canvas/Yes"},
      {{"1e3"}, 1000.0},
  };
  for (const auto& [word, json] : cases) EXPECT_EQ(parse_value(word), json) << word.text;
}

TEST(DriverWords, MessageArgumentsTakeTheNarrowestType) {
  // A whole number that fits is an int, so 5 is an int while 5.0 and 1e3 are floats. 99999999999
  // is beyond a 32-bit int's 2147483647 and falls to float; nan is left as text.
  const std::pair<Token, Arg> cases[] = {
      {{"5"}, 5},
      {{"-3"}, -3},
      {{"2.5"}, 2.5f},
      {{"1e3"}, 1000.f},
      {{"99999999999"}, 99999999999.f},
      {{"true"}, true},
      {{"false"}, false},
      {{"word"}, std::string("word")},
      {{"5", true}, std::string("5")},
      {{"nan"}, std::string("nan")},
  };
  for (const auto& [word, arg] : cases)
    EXPECT_EQ(describe_arg(message_arg(word)), describe_arg(arg)) << word.text;
  EXPECT_TRUE(std::holds_alternative<int>(message_arg({"5"})));
  EXPECT_TRUE(std::holds_alternative<float>(message_arg({"5.0"})));
}

TEST(DriverWords, ComparisonsByOperator) {
  struct Case {
    Json found;
    const char* op;
    Json expected;
    bool holds;
  };
  // Numbers are equal within a tolerance: 0.30005 equals 0.3 but 0.3002 does not, and 1000.05
  // equals 1000 because the margin grows with the value. The tolerance also reaches into arrays,
  // but lengths and keys must match. Text has equality only, so "a" < "b" is false, and "3" does
  // not equal 3.
  const Case cases[] = {
      {3, "==", 3, true},
      {3, "!=", 4, true},
      {3, "<", 4, true},
      {4, "<", 4, false},
      {4, "<=", 4, true},
      {5, ">", 4, true},
      {4, ">=", 5, false},
      {3, "==", 3.0, true},
      {0.30000001, "==", 0.3, true},
      {0.3, "==", 0.3002, false},
      {0.3, "!=", 0.3002, true},
      {1000.05, "==", 1000.0, true},  // relative for large values
      {0.30005, "<", 0.3, false},     // within the tolerance: neither less nor greater
      {0.30005, ">", 0.3, false},
      {0.30005, ">=", 0.3, true},
      {0.29995, "<=", 0.3, true},
      {0.2, "<", 0.3, true},
      {"a", "==", "a", true},
      {"a", "!=", "b", true},
      {"a", "<", "b", false},
      {"3", "==", 3, false},
      {true, "==", true, true},
      {nullptr, "==", nullptr, true},
      {{1, 2, 3}, "==", {1.00001, 2, 3}, true},
      {{1, 2}, "==", {1, 2, 3}, false},
      {{{"x", 1}}, "==", {{"x", 1.0}}, true},
      {{{"x", 1}}, "==", {{"y", 1}}, false},
  };
  for (const Case& c : cases) {
    auto op = parse_compare_op(c.op);
    ASSERT_TRUE(op) << c.op;
    EXPECT_EQ(compare_values(c.found, *op, c.expected), c.holds)
        << c.found.dump() << " " << c.op << " " << c.expected.dump();
  }
  EXPECT_FALSE(parse_compare_op("=~"));
}

TEST(DriverWords, ShownValuesUseShortFloats) {
  // 0.1f widened to a double is about 0.100000001; the display has to cut it back to the short
  // form.
  EXPECT_EQ(show_value(Json(0.1f)), "0.1");
  EXPECT_EQ(show_value(Json(0.1)), "0.1");
  EXPECT_EQ(show_value(Json({{"a", 0.25f}, {"b", "x"}, {"c", {1, 2.5f}}})),
            R"({"a":0.25,"b":"x","c":[1,2.5]})");
}

TEST_F(DriverTest, SelectorsFindObjectsAndComponents) {
  struct Case {
    const char* selector;
    const char* path;
    int counter;  // the selected Counter's count, or -1 when no component is selected
  };
  // Indices count from 0 and a bare @Counter means the first. @Caption#1 is the one on
  // Panel/Caption, because Panel's own Caption comes before its child's. A single name such as
  // Caption is found below the root too.
  const Case cases[] = {
      {"Panel", "Panel", -1},
      {"Panel/Caption", "Panel/Caption", -1},
      {"Caption", "Panel/Caption", -1},
      {"Closed", "Panel/Closed", -1},  // inactive objects are found too
      {"@Counter", "Panel", 0},
      {"@Counter#1", "Panel", 10},
      {"@Caption#1", "Panel/Caption", -1},
  };
  for (const Case& c : cases) {
    Selection sel;
    ASSERT_TRUE(driver_->select({c.selector}, sel).ok()) << c.selector;
    EXPECT_EQ(sel.object->path(), c.path) << c.selector;
    // Rows with -1 check only the object's path, @Caption#1 among them.
    if (c.counter < 0) continue;
    auto* counter = dynamic_cast<Counter*>(sel.component);
    ASSERT_NE(counter, nullptr) << c.selector;
    EXPECT_EQ(counter->count, c.counter) << c.selector;
  }
  const std::pair<const char*, const char*> errors[] = {
      {"@Counter#2", "no active Counter #2 (2 active)"},  // Off's counter is inactive
      {"@Nope", "unknown component type 'Nope'"},
      {"@Counter#x", "bad selector '@Counter#x'"},
      {"Missing/Path", "no such object 'Missing/Path'"},
  };
  for (auto [selector, error] : errors) {
    Selection sel;
    EXPECT_EQ(driver_->select({selector}, sel).error.find(error), 0u) << selector;
  }
}

TEST_F(DriverTest, CallRunsTheOperationOnTheSelection) {
  // Without @ the operation runs on both of Panel's counters: 0 + 2 = 2 and 10 + 2 = 12. With
  // @Counter#1 just the second moves, 12 + 5 = 17, and @Counter resets just the first.
  EXPECT_EQ(run("call Panel add 2"), "");
  EXPECT_EQ(panel_counters()[0]->count, 2);
  EXPECT_EQ(panel_counters()[1]->count, 12);
  EXPECT_EQ(run("call @Counter#1 add 5"), "");
  EXPECT_EQ(panel_counters()[0]->count, 2);
  EXPECT_EQ(panel_counters()[1]->count, 17);
  EXPECT_EQ(run("call @Counter reset"), "");
  EXPECT_EQ(panel_counters()[0]->count, 0);

  // An operation returning a routine runs as one.
  Object& bulb = *world_->find("Lamp/Bulb");
  // flash switches the bulb off before run returns, without a frame; the rest of the routine needs
  // time to pass, and half a second of frames brings the bulb back.
  EXPECT_EQ(run("call Lamp flash"), "");
  EXPECT_FALSE(bulb.active_self());
  EXPECT_EQ(run("wait 0.5"), "");
  EXPECT_TRUE(bulb.active_self());
}

TEST_F(DriverTest, CallRefusesWhatDoesNotFit) {
  const std::pair<const char*, const char*> cases[] = {
      {"call Panel add abc", "Counter.add: expected an int, found \"abc\""},
      {"call Panel add 2.5", "Counter.add: expected an int, found \"2.5\""},
      {"call Panel add", "Counter.add needs an argument (int)"},
      {"call Panel reset 3", "Counter.reset: takes no argument"},
      {"call Panel fly", "'Panel' has no operation 'fly'"},
      {"call @Caption fly", "Caption on 'Panel' has no operation 'fly'"},
      {"call Nowhere add 1", "no such object 'Nowhere'"},
      {"call Panel", "usage: call SELECTOR OPERATION [ARG]"},
  };
  for (auto [line, error] : cases) EXPECT_EQ(run(line), error) << line;
  EXPECT_EQ(panel_counters()[0]->count, 0);
  EXPECT_EQ(panel_counters()[1]->count, 10);
}

TEST_F(DriverTest, OperationArgumentsConvertStrictly) {
  struct Case {
    const char* param;
    Token word;
    std::string shown;  // describe_arg of the result, or "" when refused
  };
  // Conversion follows the written form and not just the value: 4.0 and 1e2 are no ints and 1 is
  // no bool, though 7 is taken as a float and shown as 7.0. null is a valid object argument, a
  // name that finds nothing is refused, and the empty param kind takes no argument.
  const Case cases[] = {
      {"int", {"42"}, "42"},
      {"int", {"4.0"}, ""},
      {"int", {"1e2"}, ""},
      {"float", {"2.5"}, "2.5"},
      {"float", {"7"}, "7.0"},
      {"float", {"inf"}, ""},
      {"float", {"x"}, ""},
      {"bool", {"true"}, "true"},
      {"bool", {"1"}, ""},
      {"text", {"5", true}, "\"5\""},
      {"object", {"Lamp/Bulb"}, "Lamp/Bulb"},
      {"object", {"null"}, "(no object)"},
      {"object", {"Nowhere"}, ""},
      {"clip", {"sfx/beep"}, "clip sfx/beep"},
      {"clip", {"../up"}, ""},
      {"", {"1"}, ""},
  };
  for (const Case& c : cases) {
    // The function may be null because operation_arg just converts the word; nothing here calls
    // the operation.
    OperationDesc op{"op", c.param, nullptr};
    Arg arg;
    const bool ok = driver_->operation_arg(op, c.word, arg).ok();
    EXPECT_EQ(ok, !c.shown.empty()) << c.param << " " << c.word.text;
    if (ok) {
      EXPECT_EQ(describe_arg(arg), c.shown) << c.param << " " << c.word.text;
    }
  }
}

TEST_F(DriverTest, SendDeliversTypedArgumentsAndToleratesNoReceiver) {
  EXPECT_EQ(run("send Panel add 3"), "");
  EXPECT_EQ(panel_counters()[0]->count, 3);
  EXPECT_EQ(panel_counters()[1]->count, 13);
  // Unlike call, send accepts a message that nobody handles; an object that cannot be found is
  // still an error.
  EXPECT_EQ(run("send Panel nobody_listens 1"), "");
  // A float does not fit add(int): the engine logs it, the script goes on.
  EXPECT_EQ(run("send Panel add 2.5"), "");
  EXPECT_TRUE(world_->log().contains("Counter.add: argument 2.5 does not fit int"));
  EXPECT_EQ(panel_counters()[0]->count, 3);
  EXPECT_EQ(run("send Nowhere add 1"), "no such object 'Nowhere'");
}

TEST_F(DriverTest, SetFieldThenExpectIt) {
  // Each set is read back by its expect. A field may be written bare or with its class, as in
  // Caption.text. The text field label takes the number 5 as "5", and display, which refers to a
  // component, takes null or the path of the object that carries it.
  const std::pair<const char*, const char*> cases[] = {
      {"set field Panel count 4", "expect field Panel count == 4"},
      {"set field @Counter#1 count 6", "expect field @Counter#1 count == 6"},
      {"set field Panel Caption.text \"hi there\"", "expect text Panel \"hi there\""},
      {"set field Panel label 5", "expect field Panel label == \"5\""},
      {"set field Panel goal -2", "expect field Panel Counter.goal < 0"},
      {"set field Panel display null", "expect field Panel display == null"},
      {"set field Panel display Panel/Caption", "expect field Panel display == Panel/Caption"},
      {"set field Lamp interval 0.1", "expect field Lamp interval == 0.1"},
  };
  for (auto [set, expect] : cases) {
    EXPECT_EQ(run(set), "") << set;
    EXPECT_EQ(run(expect), "") << expect;
  }
  EXPECT_EQ(panel_counters()[0]->count, 4);
  EXPECT_EQ(panel_counters()[1]->count, 6);
  // Off/Inner exists but carries no component, so it is refused for its type and not for its name.
  // The field keeps Panel/Caption, set by the table above.
  EXPECT_EQ(run("set field Panel display Off/Inner"),
            "Counter.display: object 'Off/Inner' has no component of the field's type");
  EXPECT_TRUE(panel_counters()[0]->display) << "a refused value leaves the field as it was";
}

TEST_F(DriverTest, FieldErrors) {
  // An expectation whose field cannot be found reports that as what it found, while a bad operator
  // or an attempt to order text is reported as an error of its own.
  const std::pair<const char*, const char*> cases[] = {
      {"set field Panel count abc", "Counter.count: expected an int, found \"abc\""},
      {"set field Panel count 2.5", "Counter.count: expected an int, found 2.5"},
      {"set field Panel nope 1", "'Panel' has no field 'nope'"},
      {"set field Panel Beacon.interval 1", "'Panel' has no Beacon"},
      {"set field Panel Caption.count 1", "'Panel' has no field 'count' in Caption"},
      {"set field Panel display Nowhere", "Counter.display: no such object 'Nowhere'"},
      {"set field Panel count", "usage: set field SELECTOR FIELD VALUE"},
      {"set colour Panel red", "usage: set profile|static|field ..."},
      {"expect field Panel count == 5", "expected field Panel count == 5, found 0"},
      {"expect field Panel label != \"count: 0\"",
       "expected field Panel label != \"count: 0\", found \"count: 0\""},
      {"expect field Panel nope == 1",
       "expected field Panel nope == 1, found 'Panel' has no field 'nope'"},
      {"expect field Panel count ~= 3", "unknown comparison \"~=\" (== != < <= > >=)"},
      {"expect field Panel count < abc", "< orders numbers, found \"abc\""},
  };
  for (auto [line, error] : cases) EXPECT_EQ(run(line), error) << line;
}

TEST_F(DriverTest, StaticFields) {
  // total belongs to the class and outlives a test's world, so it is set before it is used. add on
  // Panel runs on two counters and each adds 1: 5 + 2 = 7.
  EXPECT_EQ(run("set static Counter.total 5"), "");
  EXPECT_EQ(Counter::total, 5);
  EXPECT_EQ(run("call Panel add 1"), "");
  EXPECT_EQ(run("expect static Counter.total == 7"), "");
  const std::pair<const char*, const char*> cases[] = {
      {"expect static Counter.total > 7", "expected static Counter.total > 7, found 7"},
      {"set static Counter.nope 1", "Counter has no class-wide field 'nope'"},
      {"set static Nope.total 1", "unknown component type 'Nope'"},
      {"set static total 1", "a class-wide field is written Class.field, found \"total\""},
      {"set static Counter.total abc", "Counter.total: expected an int, found \"abc\""},
      {"expect static Counter.nope == 1", "Counter has no class-wide field 'nope'"},
  };
  for (auto [line, error] : cases) EXPECT_EQ(run(line), error) << line;
}

TEST_F(DriverTest, ProfileValuesKeepTheirType) {
  // Types are stored with the value, yet comparisons are numeric: the int 5 satisfies >= 4.5.
  for (const char* line :
       {"set profile k int 5", "set profile v float 0.25", "set profile name text \"Zed Two\"",
        "expect profile k == 5", "expect profile k >= 4.5", "expect profile v == 0.25",
        "expect profile v < 1", "expect profile name == \"Zed Two\"", "expect absent nothing"})
    EXPECT_EQ(run(line), "") << line;
  EXPECT_EQ(profile_->type_of("k"), ProfileStore::Type::Int);
  EXPECT_EQ(profile_->type_of("v"), ProfileStore::Type::Float);
  EXPECT_EQ(profile_->get_string("name"), "Zed Two");

  const std::pair<const char*, const char*> cases[] = {
      {"expect profile k == 6", "expected profile k == 6, found 5"},
      {"expect profile k == abc", "expected profile k == abc, found 5 (int)"},
      {"expect profile name != \"Zed Two\"",
       "expected profile name != \"Zed Two\", found \"Zed Two\""},
      {"expect profile missing == 1", "expected profile missing == 1, found no such key"},
      {"expect absent k", "expected absent k, found a value of type int"},
      {"set profile k int 2.5", "expected an int, found \"2.5\""},
      {"set profile k float x", "expected a float, found \"x\""},
      {"set profile k bool 1", "a profile value is int, float or text, found \"bool\""},
      {"expect profile k ==", "usage: expect profile KEY OP VALUE"},
  };
  for (auto [line, error] : cases) EXPECT_EQ(run(line), error) << line;
  // Three of the refused lines tried to write k; it still holds 5.
  EXPECT_EQ(profile_->get_int("k"), 5);
}

TEST_F(DriverTest, ObjectSceneAndLogExpectations) {
  // Brings the first counter to its goal of 3, which writes the caption and logs the line "Panel
  // reached 3" that the table relies on.
  EXPECT_EQ(run("call Panel add 3"), "");
  // Off/Inner is switched on itself, but its parent is off, so it counts as inactive and the
  // message says why. An object that does not exist is neither active nor inactive. Log lines are
  // matched whole: "Panel reached" alone fails.
  const std::pair<const char*, const char*> cases[] = {
      {"expect active Panel", ""},
      {"expect inactive Panel/Closed", ""},
      {"expect inactive Off/Inner", ""},
      {"expect inactive Panel", "expected inactive Panel, found active"},
      {"expect active Panel/Closed", "expected active Panel/Closed, found inactive"},
      {"expect active Off/Inner",
       "expected active Off/Inner, found inactive (a parent is inactive)"},
      {"expect active Missing", "expected active Missing, found no such object 'Missing'"},
      {"expect inactive Missing", "expected inactive Missing, found no such object 'Missing'"},
      {"expect text Panel hello", ""},
      {"expect text Panel/Caption \"count: 3\"", ""},
      {"expect text Panel/Caption \"count: 4\"",
       "expected text Panel/Caption \"count: 4\", found \"count: 3\""},
      {"expect text Lamp x", "expected text Lamp x, found no component with a text on 'Lamp'"},
      {"expect scene test", ""},
      {"expect scene other", "expected scene other, found \"test\""},
      {"expect log \"Panel reached 3\"", ""},
      {"expect log \"Panel reached\"",
       "expected log \"Panel reached\", found no such line (the last is \"Panel reached 3\")"},
      {"expect bogus", "unknown expectation \"bogus\""},
      {"expect", "usage: expect profile|absent|field|static|active|inactive|text|scene|log ..."},
  };
  for (auto [line, error] : cases) EXPECT_EQ(run(line), error) << line;
}

TEST_F(DriverTest, FramesAndWaitsCountFixedSteps) {
  EXPECT_EQ(run("frames 5"), "");
  EXPECT_EQ(world_->time().frame_count(), 5);
  // A frame is 1/60 s here, so half a second is 30 frames and the count goes from 5 to 35. Zero
  // runs none, and the refused lines below leave the count at 35.
  EXPECT_EQ(run("wait 0.5"), "");
  EXPECT_EQ(world_->time().frame_count(), 35);
  EXPECT_EQ(run("wait 0"), "");
  EXPECT_EQ(run("frames 0"), "");
  EXPECT_EQ(world_->time().frame_count(), 35);
  const std::pair<const char*, const char*> cases[] = {
      {"frames -1", "frames needs a count of 0 or more, found \"-1\""},
      {"frames x", "frames needs a count of 0 or more, found \"x\""},
      {"frames", "usage: frames N"},
      {"wait -1", "wait needs seconds of 0 or more, found \"-1\""},
      {"wait 1 2", "usage: wait SECONDS"},
  };
  for (auto [line, error] : cases) EXPECT_EQ(run(line), error) << line;
  EXPECT_EQ(world_->time().frame_count(), 35);
}

TEST_F(DriverTest, UntilStepsUntilTheConditionHolds) {
  EXPECT_EQ(run("until field Panel count == 0"), "");
  EXPECT_EQ(world_->time().frame_count(), 0) << "a condition that holds runs no frame";

  EXPECT_EQ(run("call Lamp start_blinking"), "");
  EXPECT_EQ(run("until field Lamp blinks >= 2 timeout 5"), "");
  const long long frames = world_->time().frame_count();
  EXPECT_GE(frames, 60);  // two blinks half a second apart
  EXPECT_LE(frames, 62);
  // The wait ends at the second blink, not at the timeout of 5 s, which would be 300 frames.
  EXPECT_EQ(world_->find("Lamp")->get_component<Beacon>()->blinks, 2);
}

TEST_F(DriverTest, UntilTimesOutWithWhatItLastFound) {
  EXPECT_EQ(run("until field Panel count == 99 timeout 0.5"),
            "expected field Panel count == 99 within 0.5 s, found 0");
  EXPECT_EQ(world_->time().frame_count(), 30);
  // No timeout is given, so the default of 30 s applies: 30 times 60 is 1800 frames, on top of the
  // 30 already run.
  EXPECT_EQ(run("until active Panel/Closed"),
            "expected active Panel/Closed within 30 s, found inactive");
  EXPECT_EQ(world_->time().frame_count(), 30 + 1800);
  const std::pair<const char*, const char*> cases[] = {
      {"until field Panel count == 1 timeout x", "timeout needs seconds of 0 or more, found \"x\""},
      {"until timeout 3", "usage: until CONDITION [timeout SECONDS]"},
      {"until field Panel count ~ 1", "unknown comparison \"~\" (== != < <= > >=)"},
  };
  for (auto [line, error] : cases) EXPECT_EQ(run(line), error) << line;
}

TEST_F(DriverTest, AStopRequestEndsEveryTimeLoop) {
  // The check says stop from its fourth question on, as a signal arriving mid-loop would.
  int asked = 0;
  // Questions one to three answer no and the fourth yes. Three frames having run means that the
  // driver asks once before each frame.
  driver_->set_stop_check([&] { return ++asked > 3; });
  for (const char* line :
       {"frames 1000000", "wait 100000", "until field Panel count == 99 timeout 100000"}) {
    // The counter has to start over, or the next line would be stopped at its first question.
    asked = 0;
    const long long before = world_->time().frame_count();
    EXPECT_EQ(run(line), "stopped (interrupted)") << line;
    EXPECT_EQ(world_->time().frame_count() - before, 3) << line;
  }
  std::istringstream script("frames 5\ncall Panel add 1\n");
  asked = 0;
  // run gives a stop the same form as a failing line: result 1, with the script's name and line
  // number in front of the text.
  EXPECT_EQ(driver_->run(script, "s.zxs"), 1);
  EXPECT_EQ(err_.str(), "s.zxs:1: stopped (interrupted)\n");
  EXPECT_EQ(panel_counters()[0]->count, 0) << "nothing after the stop runs";
}

TEST_F(DriverTest, LinesThatAreNotUtf8AreRefused) {
  // The third line has its bad bytes behind a #, so the whole line is checked before the comment
  // is cut off and before add can run.
  const std::string bad[] = {"set profile name text \"\xff\"", "set profile name text \"a\xc3\"",
                             "call Panel add 1 # \xed\xa0\x80", "\xc0\xaf"};
  for (const std::string& line : bad) EXPECT_EQ(run(line), "the line is not valid UTF-8") << line;
  EXPECT_FALSE(profile_->has_key("name"));
  EXPECT_EQ(panel_counters()[0]->count, 0);
  EXPECT_EQ(run("set profile name text \"Zo\xc3\xab \xf0\x9f\xa4\x96\""), "");
  EXPECT_EQ(run("expect profile name == \"Zo\xc3\xab \xf0\x9f\xa4\x96\""), "");
}

TEST_F(DriverTest, DumpShowsStoredTextThatIsNotUtf8) {
  // A damaged or foreign store can hold any bytes; the dump shows them and goes on.
  profile_->set_string("bad", std::string("a\xff\xfe") + "b");
  profile_->set_int("next", 1);
  EXPECT_EQ(run("dump profile"), "");
  // Each of the two bad bytes comes out as U+FFFD, three bytes in UTF-8. The literal is split
  // before b because b is a hex digit and would otherwise be read into the escape.
  EXPECT_EQ(out_.str(),
            "bad text \"a\xef\xbf\xbd\xef\xbf\xbd"
            "b\"\nnext int 1\n");
}

TEST_F(DriverTest, RunStopsAtTheFirstFailureWithItsLine) {
  std::istringstream script(
      "# a comment\r\n"
      "\n"
      "call Panel add 1\r\n"
      "expect field Panel count == 2   # wrong on purpose\n"
      "call Panel add 10\n");
  EXPECT_EQ(driver_->run(script, "t.zxs"), 1);
  EXPECT_EQ(err_.str(), "t.zxs:4: expected field Panel count == 2, found 1\n");
  EXPECT_EQ(panel_counters()[0]->count, 1) << "nothing after the failure runs";

  // The world has not been reset between scripts, so this add takes the count from 1 to 2.
  std::istringstream good("call Panel add 1\nexpect field Panel count == 2\n");
  err_.str("");
  EXPECT_EQ(driver_->run(good, "good.zxs"), 0);
  EXPECT_EQ(err_.str(), "");

  std::istringstream bad("frames 1\nfly to the moon\n");
  EXPECT_EQ(driver_->run(bad, "bad.zxs"), 1);
  EXPECT_EQ(err_.str(), "bad.zxs:2: unknown command 'fly'\n");
}

TEST_F(DriverTest, AddedCommandsGetWordsAndTheDriversHelpers) {
  std::vector<Token> seen;
  // A handler gets the words after the command's name, so bump sees two. It can pass on the status
  // of the driver's helpers unchanged, which is how their error texts reach the script.
  driver_->add_command("bump", [&](Driver& d, const Driver::Args& a) -> Driver::Status {
    seen = a;
    if (a.size() != 2) return Driver::Status::fail("usage: bump SELECTOR AMOUNT");
    Selection sel;
    if (auto s = d.select(a[0], sel); !s.ok()) return s;
    // get_component gives the first Counter, so bump moves one counter where call Panel add would
    // move both.
    auto* counter = sel.object->get_component<Counter>();
    const OperationDesc* op = counter->type().find_operation("add");
    Arg arg;
    if (auto s = d.operation_arg(*op, a[1], arg); !s.ok()) return s;
    op->call(*counter, arg);
    return {};
  });
  EXPECT_EQ(run("bump \"Panel\" 3"), "");
  EXPECT_EQ(seen, (std::vector<Token>{{"Panel", true}, {"3"}}));
  EXPECT_EQ(panel_counters()[0]->count, 3);
  EXPECT_EQ(run("bump Nowhere 3"), "no such object 'Nowhere'");
  // operation_arg leaves out the operation's name; call is what puts "Counter.add: " in front.
  EXPECT_EQ(run("bump Panel x"), "expected an int, found \"x\"");
  EXPECT_EQ(run("bumps Panel 1"), "unknown command 'bumps'");

  // Adding a command under a built-in name replaces the built-in.
  driver_->add_command(
      "frames", [](Driver&, const Driver::Args&) { return Driver::Status::fail("replaced"); });
  EXPECT_EQ(run("frames 1"), "replaced");
}

TEST_F(DriverTest, DumpsAreReadable) {
  EXPECT_EQ(run("set profile k int 5"), "");
  EXPECT_EQ(run("set profile name text \"Zed\""), "");
  EXPECT_EQ(run("set profile v float 0.1"), "");
  EXPECT_EQ(run("dump profile"), "");
  EXPECT_EQ(out_.str(), "k int 5\nname text \"Zed\"\nv float 0.1\n");

  out_.str("");
  world_->find("Panel")->get_components<Counter>()[1]->set_enabled(false);
  EXPECT_EQ(run("dump scene"), "");
  const std::string scene = out_.str();
  // Pieces after the first begin with a line break so that the indentation is checked too: two
  // spaces per level, and a child's components two further in than the child.
  for (const char* line :
       {"scene test\nPanel  active  tag Untagged  layer 0\n",
        "\n  - Counter enabled {\"count\":0,\"display\":\"Panel/Caption\",\"goal\":3,"
        "\"label\":\"count: 0\",\"profile_key\":\"\"}\n",
        "\n  - Counter disabled {\"count\":10,",
        "\n  Caption  active  tag Untagged  layer 0\n    - Caption enabled {\"text\":\"count: "
        "0\"}\n",
        "\n  Closed  inactive  tag Untagged  layer 0\n", "\nOff  inactive  tag Untagged  layer 0\n",
        "\n  Inner  inactive (a parent is inactive)  tag Untagged  layer 0\n"})
    EXPECT_NE(scene.find(line), std::string::npos) << line << "\nin:\n" << scene;

  out_.str("");
  world_->log().warning("careful");
  EXPECT_EQ(run("dump log"), "");
  EXPECT_EQ(out_.str(), "warning: careful\n");
  EXPECT_EQ(run("dump everything"), "usage: dump profile|scene|log|audio");
}

TEST(EngineTest, OwnsASeededWorldWithProfileAndScenes) {
  register_app_components(registry());
  const fs::path dir = make_temp_dir("engine");
  write_file(dir / "content" / "scenes" / "one.json", R"({"objects": [{"name": "A"}]})");
  EngineOptions options;
  options.content_dir = dir / "content";
  // The folder p does not exist yet; the file found there after the engine is gone shows that it
  // was created.
  options.profile_path = dir / "p" / "profile.db";
  options.seed = 42;
  options.dt = 0.05f;
  options.dev = true;
  {
    // The engine lives in its own block so that it is destroyed, and its profile closed, before
    // the folder is removed.
    Engine engine(options);
    EXPECT_TRUE(engine.world().development_build());
    EXPECT_EQ(engine.world().profile(), &engine.profile());
    EXPECT_EQ(engine.profile().path(), options.profile_path);
    ASSERT_TRUE(engine.scenes().load_now("one"));
    Random same(42);
    // The world's generator must match one seeded alike, so loading this scene must not have drawn
    // from it.
    EXPECT_EQ(engine.world().random().range(0, 1000000), same.range(0, 1000000));
    engine.step();
    engine.step();
    EXPECT_NEAR(engine.world().time().unscaled_time(), 0.1, 1e-6);
    EXPECT_NE(engine.world().find("A"), nullptr);
    EXPECT_FALSE(engine.quit_requested());
    bool quit = false;
    // The check is asked when quit_requested is called: quit is captured by reference, and setting
    // it afterwards changes the answer.
    engine.set_quit_check([&] { return quit; });
    quit = true;
    EXPECT_TRUE(engine.quit_requested());
  }
  EXPECT_TRUE(fs::exists(options.profile_path));
  EXPECT_EQ(default_content_dir(), fs::path(ZORVEX_SOURCE_CONTENT));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace zx
