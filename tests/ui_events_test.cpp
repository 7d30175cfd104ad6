/*
 * Puts simulated fingers on buttons, toggles and sliders and checks which bindings run as a
 * result. Each test writes a JSON scene into a temporary folder, loads it through the SceneManager
 * and lets UiEvents turn touches, fed through Input or made by tap(), into clicks and value
 * changes. The bindings call operations on a UiProbe, whose list of calls is then compared. A
 * load() builds new objects, so component pointers must be fetched again after it. Broken bindings
 * are also checked through the error log and check_content(), which must agree.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/scene/content_check.h"
#include "platform/scene/scene_manager.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "platform/ui/toggle.h"
#include "platform/ui/ui_events.h"
#include "platform/ui/ui_registration.h"

namespace zx {
namespace {

namespace fs = std::filesystem;

// Records what bindings ask of it.
class UiProbe : public Component {
  ZX_COMPONENT_NAMED(UiProbe, "UiProbe")
 public:
  std::vector<std::string> calls;
  void ping() { calls.push_back("ping"); }
  void add(int v) { calls.push_back("add " + std::to_string(v)); }
  // Printed through Json for its short form: 0.5 gives "scale 0.5" and 2 gives "scale 2.0", where
  // std::to_string would add zeros up to six decimals.
  void scale(float v) { calls.push_back("scale " + Json(v).dump()); }
  void say(std::string v) { calls.push_back("say " + v); }
  void flag(bool v) { calls.push_back(v ? "flag true" : "flag false"); }
  void pick(Ref<Object> o) { calls.push_back("pick " + (o ? o->path() : "-")); }
};

// A scene's "operation" is matched with the names given here, and the parameter types decide which
// "argument" fits. A method left out cannot be bound.
void UiProbe::describe(Describe<UiProbe>& d) {
  d.op("ping", &UiProbe::ping)
      .op("add", &UiProbe::add)
      .op("scale", &UiProbe::scale)
      .op("say", &UiProbe::say)
      .op("flag", &UiProbe::flag)
      .op("pick", &UiProbe::pick);
}

// Log: the probe. Canvas: Back (full screen button), Front (200x100 button at the centre,
// with an icon right of its centre and a caption wider than itself), Plain (a picture, top
// left), Caption (a text, bottom right), Far (off screen). Overlay: a higher canvas whose veil
// covers everything, inactive until a case wants it.
constexpr const char* kScene = R"({"objects": [
  {"name": "Log", "components": [{"type": "UiProbe"}]},
  {"name": "Overlay", "active": false, "components": [{"type": "Canvas", "sort_order": 1}],
   "children": [{"name": "Veil", "components": [
     {"type": "RectTransform", "anchor_min": [0, 0], "anchor_max": [1, 1], "size_delta": [0, 0]},
     {"type": "Image", "color": [0, 0, 0, 0.5]}]}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Back", "components": [
      {"type": "RectTransform", "anchor_min": [0, 0], "anchor_max": [1, 1], "size_delta": [0, 0]},
      {"type": "Image"},
      {"type": "Button", "on_click": [{"target": "Log", "operation": "say", "argument": "back"}]}]},
    {"name": "Front", "components": [
      {"type": "RectTransform", "size_delta": [200, 100]},
      {"type": "Image"},
      {"type": "Button", "on_click": [{"target": "Log", "operation": "say", "argument": "front"}]}],
     "children": [
      {"name": "Icon", "components": [
        {"type": "RectTransform", "anchored_position": [60, 0], "size_delta": [20, 20]},
        {"type": "Image"}]},
      {"name": "Label", "components": [
        {"type": "RectTransform", "size_delta": [400, 40]}, {"type": "Text", "text": "Play"}]}]},
    {"name": "Plain", "components": [
      {"type": "RectTransform", "anchor_min": [0, 1], "anchor_max": [0, 1], "pivot": [0, 1],
       "anchored_position": [10, -10], "size_delta": [100, 50]},
      {"type": "Image"}]},
    {"name": "Caption", "components": [
      {"type": "RectTransform", "anchor_min": [1, 0], "anchor_max": [1, 0], "pivot": [1, 0],
       "anchored_position": [-10, 10], "size_delta": [100, 50]},
      {"type": "Text", "text": "v1"}]},
    {"name": "Far", "components": [
      {"type": "RectTransform", "anchor_min": [0, 0], "anchor_max": [0, 0],
       "anchored_position": [-500, -500], "size_delta": [10, 10]},
      {"type": "Image"}, {"type": "Button"}]}]}
]})";

// Members are public because the tweak lambdas in the case tables reach them through a plain
// UiEventsTest&, which C++ does not allow for protected members from a derived test class.
class UiEventsTest : public ::testing::Test {
 public:
  void SetUp() override {
    register_ui_components(registry());
    registry().add<UiProbe>();
    std::string pattern = (fs::path(::testing::TempDir()) / "ui_events_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    fs::create_directories(dir_ / "scenes");
    w.set_scenes(std::make_unique<SceneManager>(w, dir_));
  }
  void TearDown() override { fs::remove_all(dir_); }

  void load(const std::string& json, const std::string& name = "ui") {
    // The temporary stream closes at the end of this statement, so the file is complete before
    // load_now() reads it.
    std::ofstream(dir_ / "scenes" / (name + ".json")) << json;
    ASSERT_TRUE(w.scenes().load_now(name));
  }
  Object& at(const char* path) {
    // The true lets the search find inactive objects too, as the cases that switch on the Overlay
    // need.
    Object* o = w.find(path, true);
    EXPECT_NE(o, nullptr) << path;
    return *o;
  }
  std::vector<std::string>& calls() { return at("Log").get_component<UiProbe>()->calls; }
  void step() { w.step(1.f / 60); }
  // Press and release are stepped separately so that each is handled in a frame of its own. Points
  // are pixels from the bottom left of a 1280x720 screen, so {640, 360} is its centre.
  void tap_at(glm::vec2 p, int finger = 1) {
    input.touch_begin(finger, p.x, p.y);
    step();
    input.touch_end(finger, p.x, p.y);
    step();
  }

  fs::path dir_;
  // Must come before input and ui: both refer to services created inside it, and members are
  // initialised in the order declared.
  World w;
  Input& input = w.add_service<Input>(w);
  UiEvents& ui = w.add_service<UiEvents>(w);
};

using Strings = std::vector<std::string>;

TEST_F(UiEventsTest, ATouchPressesOnlyTheTopmostPressable) {
  struct Case {
    const char* name;
    std::function<void(UiEventsTest&)> tweak;
    glm::vec2 point;
    Strings clicks;
  };
  auto none = [](UiEventsTest&) {};
  // Front covers x 540 to 740 and y 310 to 410, its Icon x 690 to 710 and its Label x 440 to 840.
  // So x = 700 lands on the icon, and x = 800 on the caption alone, outside the button's own
  // picture.
  const Case cases[] = {
      {"front over back", none, {640, 360}, {"say front"}},
      {"back beside front", none, {100, 100}, {"say back"}},
      {"a child picture presses its parent's button", none, {700, 360}, {"say front"}},
      {"a caption wider than its button lets presses through", none, {800, 360}, {"say back"}},
      {"inactive front",
       [](UiEventsTest& t) { t.at("Canvas/Front").set_active(false); },
       {640, 360},
       {"say back"}},
      {"non-interactable front swallows the press",
       [](UiEventsTest& t) { t.at("Canvas/Front").get_component<Button>()->interactable = false; },
       {640, 360},
       {}},
      {"a disabled button passes the press on to its parent's",
       [](UiEventsTest& t) {
         // This button sits on the icon, inside Front. Being disabled it is passed over and the
         // search goes on to the parent, unlike a non-interactable button, which takes the press
         // and does nothing with it.
         t.at("Canvas/Front/Icon").add_component<Button>()->set_enabled(false);
       },
       {700, 360},
       {"say front"}},
      {"a disabled button's picture still covers",
       [](UiEventsTest& t) { t.at("Canvas/Front").get_component<Button>()->set_enabled(false); },
       {640, 360},
       {}},
      {"a picture that is no raycast target does not",
       [](UiEventsTest& t) {
         // Front's Button stays enabled here, yet the press goes to Back: a button is reached
         // through a picture that takes raycasts, not through its own rectangle.
         t.at("Canvas/Front").get_component<Image>()->raycast_target = false;
         t.at("Canvas/Front/Icon").set_active(false);
       },
       {640, 360},
       {"say back"}},
      {"a higher canvas covers both",
       [](UiEventsTest& t) { t.at("Overlay").set_active(true); },
       {640, 360},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Loading again undoes the previous case's tweak and brings a new probe with an empty list.
    load(kScene);
    c.tweak(*this);
    tap_at(c.point);
    EXPECT_EQ(calls(), c.clicks);
  }
}

TEST_F(UiEventsTest, AClickNeedsTheFingerToLiftOverTheButtonItWentDownOn) {
  struct Op {
    char kind;  // b(egin), m(ove), e(nd), c(ancel)
    int finger;
    glm::vec2 p;
  };
  struct Case {
    const char* name;
    std::vector<Op> ops;
    Strings clicks;
  };
  const glm::vec2 front{640, 360}, back{100, 100};
  // A finger may leave the button and still click, provided it lifts over the button it went down
  // on. Fingers are tracked apart: finger 2 lifts first, hence "say back" before "say front".
  const Case cases[] = {
      {"tap", {{'b', 1, front}, {'e', 1, front}}, {"say front"}},
      {"slid off", {{'b', 1, front}, {'m', 1, back}, {'e', 1, back}}, {}},
      {"slid off and back",
       {{'b', 1, front}, {'m', 1, back}, {'m', 1, front}, {'e', 1, front}},
       {"say front"}},
      {"went down elsewhere", {{'b', 1, back}, {'m', 1, front}, {'e', 1, front}}, {}},
      {"canceled", {{'b', 1, front}, {'c', 1, front}}, {}},
      {"two fingers",
       {{'b', 1, front}, {'b', 2, back}, {'e', 2, back}, {'e', 1, front}},
       {"say back", "say front"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    load(kScene);
    auto* button = at("Canvas/Front").get_component<Button>();
    for (const Op& op : c.ops) {
      if (op.kind == 'b') input.touch_begin(op.finger, op.p.x, op.p.y);
      if (op.kind == 'm') input.touch_move(op.finger, op.p.x, op.p.y);
      if (op.kind == 'e') input.touch_end(op.finger, op.p.x, op.p.y);
      if (op.kind == 'c') input.touch_cancel(op.finger);
      // One step per operation, so that the UI sees the finger at each place on the way and not
      // just at the last one.
      step();
      if (op.kind == 'b' && op.p == front) {
        EXPECT_TRUE(button->pressed());
      }
    }
    step();
    // However the touch ended, by lifting, sliding off or cancelling, the button must not stay
    // held down.
    EXPECT_FALSE(button->pressed());
    EXPECT_EQ(calls(), c.clicks);
  }
}

TEST_F(UiEventsTest, BindingsThatCannotRunAreRefusedWithFileAndPath) {
  load(R"({"objects": [
    {"name": "Log", "components": [{"type": "UiProbe"}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "B", "components": [{"type": "RectTransform"}, {"type": "Image"},
        {"type": "Button", "on_click": [
          {"target": "Log", "operation": "ping"},
          {"target": "Log", "operation": "nope"},
          {"target": "Log", "operation": "add", "argument": "three"},
          {"target": "Log", "operation": "ping", "argument": 1},
          {"target": "Log", "operation": "add", "argument": 2.5},
          {"target": "Log", "operation": "say", "argument": {"object": "Log"}},
          {"operation": "ping"},
          {"target": "Nowhere", "operation": "ping"}]}]}]}]})",
       "bad");
  const std::string at = "scenes/bad.json: objects/Canvas/children/B/components/Button/on_click";
  // The order counts: the binding without a target, [6], is reported first and the dangling one,
  // [7], last, with the others in index order between them. [0] is valid and so absent. 2.5 is
  // refused for an int rather than cut to 2.
  const Strings expected = {
      at + "[6]: a binding needs a \"target\"",
      at + "[1]: no component of 'Log' has an operation 'nope'",
      at + "[2]: argument \"three\" does not fit UiProbe.add, which takes an argument of type int",
      at + "[3]: argument 1 does not fit UiProbe.ping, which takes no argument",
      at + "[4]: argument 2.5 does not fit UiProbe.add, which takes an argument of type int",
      at + "[5]: argument {\"object\":\"Log\"} does not fit UiProbe.say, which takes an argument "
           "of type text",
      at + "[7]: dangling reference 'Nowhere'",
  };
  Strings logged;
  for (const Log::Line& l : w.log().lines())
    if (l.level == LogLevel::Error) logged.push_back(l.text);
  EXPECT_EQ(logged, expected);

  Strings checked;
  // The content check gets only the folder, not the loaded world, and must give the same texts in
  // the same order. This holds as long as bad.json is the only faulty content there.
  for (const ContentProblem& p : check_content(dir_)) checked.push_back(p.text());
  EXPECT_EQ(checked, expected);

  // Refused bindings stay inert; the good one still runs.
  tap_at({640, 360});
  // Bindings [0] and [3] both name ping, so a single entry shows that the one with the unwanted
  // argument did not run.
  EXPECT_EQ(calls(), Strings{"ping"});
}

TEST_F(UiEventsTest, ABindingRunsItsOperationWithItsArgumentOnEveryReceiver) {
  load(R"({"objects": [
    {"name": "Log", "components": [{"type": "UiProbe"}]},
    {"name": "Pair", "components": [{"type": "UiProbe"}, {"type": "Image"}, {"type": "UiProbe"}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "All", "components": [{"type": "RectTransform"}, {"type": "Image"},
        {"type": "Button", "on_click": [
          {"target": "Log", "operation": "ping"},
          {"target": "Log", "operation": "add", "argument": 3},
          {"target": "Log", "operation": "add"},
          {"target": "Log", "operation": "scale", "argument": 0.5},
          {"target": "Log", "operation": "scale", "argument": 2},
          {"target": "Log", "operation": "say", "argument": "hi"},
          {"target": "Log", "operation": "flag", "argument": true},
          {"target": "Log", "operation": "pick", "argument": {"object": "Canvas/All"}},
          {"target": "Pair", "operation": "say", "argument": "both"}]}]}]}]})");
  // The message is evaluated only when the assertion fails, so lines()[0] is not read from an
  // empty list.
  ASSERT_TRUE(w.log().lines().empty()) << w.log().lines()[0].text;
  tap_at({640, 360});
  // An "add" without an argument receives 0, the whole number 2 reaches the float operation as
  // 2.0, and the object reference arrives resolved. Only Log's probe is read here.
  EXPECT_EQ(calls(), (Strings{"ping", "add 3", "add 0", "scale 0.5", "scale 2.0", "say hi",
                              "flag true", "pick Canvas/All"}));
  // Pair carries two probes with an Image between them; each must get the call exactly once.
  for (UiProbe* p : at("Pair").get_components<UiProbe>()) EXPECT_EQ(p->calls, Strings{"say both"});

  // A target destroyed since the load is skipped without a fuss.
  w.destroy(at("Pair"));
  // Gives the destruction a frame to take effect before the next tap.
  step();
  calls().clear();
  tap_at({640, 360});
  // Nine bindings less the one aimed at Pair.
  EXPECT_EQ(calls().size(), 8u);
  EXPECT_TRUE(w.log().lines().empty());

  // Clicking by operation (a binding, the driver) honours the interactable flag too.
  auto* button = at("Canvas/All").get_component<Button>();
  ASSERT_TRUE(call_operation(*button, "set_interactable", false));
  calls().clear();
  // The call itself succeeds, as the operation exists and its argument fits; it is the button that
  // declines to run its bindings.
  ASSERT_TRUE(call_operation(*button, "click", {}));
  EXPECT_TRUE(calls().empty());
  ASSERT_TRUE(call_operation(*button, "set_interactable", true));
  ASSERT_TRUE(call_operation(*button, "click", {}));
  EXPECT_EQ(calls().size(), 8u);
}

TEST_F(UiEventsTest, ToggleAndSliderHandTheirValueToTheirBindings) {
  load(R"({"objects": [
    {"name": "Log", "components": [{"type": "UiProbe"}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Sound", "components": [
        {"type": "RectTransform", "anchored_position": [0, 200], "size_delta": [50, 50]},
        {"type": "Image"},
        {"type": "Toggle", "graphic": "Canvas/Sound/Check",
         "on_value_changed": [{"target": "Log", "operation": "flag"}]}],
       "children": [{"name": "Check", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]},
      {"name": "Volume", "components": [
        {"type": "RectTransform", "size_delta": [200, 20]},
        {"type": "Image"},
        {"type": "Slider", "max_value": 10, "whole_numbers": true, "value": 99,
         "fill_rect": "Canvas/Volume/Fill",
         "on_value_changed": [{"target": "Log", "operation": "add"}]}],
       "children": [{"name": "Fill", "components": [{"type": "RectTransform"}]}]}]}]})");
  ASSERT_TRUE(w.log().lines().empty()) << w.log().lines()[0].text;
  auto* toggle = at("Canvas/Sound").get_component<Toggle>();
  auto* check = at("Canvas/Sound/Check").get_component<Image>();
  auto* slider = at("Canvas/Volume").get_component<Slider>();
  auto* fill = at("Canvas/Volume/Fill").get_component<RectTransform>();
  EXPECT_FLOAT_EQ(slider->value(), 10.f);  // the stored 99 reads within the range
  // The scene does not set is_on, so the toggle starts on and its check mark shows.
  EXPECT_TRUE(check->enabled());

  tap_at({640, 560});
  EXPECT_FALSE(toggle->is_on);
  EXPECT_FALSE(check->enabled());

  // The slider spans x 540..740: a press at a quarter gives 2.5, rounded to 3; a drag past
  // its right end gives the maximum, however far the finger goes.
  input.touch_begin(1, 590, 360);
  step();
  EXPECT_FLOAT_EQ(slider->value(), 3.f);
  // The fill follows the rounded value, 3 / 10, and not the finger's quarter.
  EXPECT_FLOAT_EQ(fill->anchor_max.x, 0.3f);
  // This point is also above the slider, which spans y 350 to 370; having gone down on it, the
  // finger keeps hold of it.
  input.touch_move(1, 1000, 500);
  step();
  input.touch_end(1, 1000, 500);
  step();
  EXPECT_FLOAT_EQ(slider->value(), 10.f);
  EXPECT_FLOAT_EQ(fill->anchor_max.x, 1.f);
  // The scene gives these bindings no argument, so the control's own value is passed. Neither
  // bringing the stored 99 into range at load nor lifting the finger adds a call.
  EXPECT_EQ(calls(), (Strings{"flag false", "add 3", "add 10"}));
}

TEST_F(UiEventsTest, TapPressesThroughTheEventSystemOrSaysWhyNot) {
  struct Case {
    const char* path;
    std::function<void(UiEventsTest&)> tweak;
    std::string error;  // empty: the tap succeeds
    Strings clicks;
  };
  auto none = [](UiEventsTest&) {};
  // tap() aims at the centre of the object's rectangle: Caption ends 10 px from the right and
  // bottom edges and measures 100x50, which gives (1220, 35). Back is switched off in that case
  // because it fills the screen and would be hit there instead.
  const Case cases[] = {
      {"Canvas/Front", none, "", {"say front"}},
      {"Canvas/Front/Label", none, "", {"say front"}},  // a caption taps its button
      {"Canvas/Back", none, "'Canvas/Back' is covered by 'Canvas/Front' at (640, 360)", {}},
      {"Canvas/Front",
       [](UiEventsTest& t) { t.at("Canvas/Front").set_active(false); },
       "'Canvas/Front' is inactive",
       {}},
      {"Canvas/Front",
       [](UiEventsTest& t) { t.at("Canvas/Front").get_component<Button>()->interactable = false; },
       "'Canvas/Front' is not interactable",
       {}},
      {"Canvas/Plain", none, "'Canvas/Plain' is not pressable: no button on it or above it", {}},
      {"Canvas/Caption",
       [](UiEventsTest& t) { t.at("Canvas/Back").set_active(false); },
       "'Canvas/Caption' is not pressable: no raycast target at (1220, 35)",
       {}},
      {"Canvas/Far", none, "'Canvas/Far' is off screen at (-500, -500)", {}},
      {"Log", none, "'Log' is not on a canvas", {}},
      {"Canvas/Front",
       [](UiEventsTest& t) { t.at("Overlay").set_active(true); },
       "'Canvas/Front' is covered by 'Overlay/Veil' at (640, 360)",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + c.error);
    load(kScene);
    c.tweak(*this);
    // No step() follows, so the press and the release must both have been delivered by the time
    // tap() returns.
    const TapResult r = ui.tap(at(c.path));
    EXPECT_EQ(r.ok, c.error.empty());
    EXPECT_EQ(r.error, c.error);
    EXPECT_EQ(calls(), c.clicks);
    EXPECT_FALSE(at("Canvas/Front").get_component<Button>()->pressed());
  }
}

}  // namespace
}  // namespace zx
