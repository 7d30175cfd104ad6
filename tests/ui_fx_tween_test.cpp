// Slide, fade and pop-in tweens, the slash, glow and clip effects, the gradient, and the
// camera and beam helpers.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "ads/house_interstitial.h"
#include "app/registration.h"
#include "platform/anim/clip_animation.h"
#include "platform/audio/audio.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/render/line_renderer.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/scene_manager.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_draw.h"
#include "state/battle_session.h"
#include "tests/game_test_support.h"
#include "ui_fx/CamFarHandler.h"
#include "ui_fx/ColorGradient.h"
#include "ui_fx/CurveMoveNew.h"
#include "ui_fx/LineRenderControl.h"
#include "ui_fx/curveMove.h"
#include "ui_fx/curve_fadeout.h"
#include "ui_fx/curve_fadeout_image.h"
#include "ui_fx/fade_in_out.h"
#include "ui_fx/infinite_object.h"
#include "ui_fx/on_enable_anim.h"
#include "ui_fx/popup_scaling.h"
#include "ui_fx/scratch_effect.h"

namespace zx {
namespace {

// Each test shows an effect in a small World, steps it by exact frame times and compares
// positions, alphas, scales or sounds with values worked out by hand. The curve tweens share a
// progress value, incrementStep, that runs from 0 to 1 and drives the slide, fade or growth;
// follow-up objects appear once it gets far enough. Progress goes by frame time at normal speed
// and by a fixed step per frame when the time scale is 0. The remaining tests cover effects that
// keep their own time or redo their work every frame.
constexpr float kFrame = 1.f / 60.f;

// Steps a World of its own for each test; the session is shared between tests and is reset after
// each one.
class UiTween : public ::testing::Test {
 protected:
  void SetUp() override { register_all_components(); }
  void TearDown() override { test::reset_game_session(); }
  void frames(int n, float dt = kFrame) {
    for (int i = 0; i < n; ++i) w.step(dt);
  }
  // An inactive object with a canvas rectangle, so its tween starts when shown.
  Object& widget(const std::string& name) {
    // The position (100, 50) is the rest position the slides return to, so a slide that begins 200
    // to the left begins at x = -100.
    Object& o = w.create_object(name);
    o.set_active(false);
    o.add_component<RectTransform>()->anchored_position = {100.f, 50.f};
    return o;
  }
  World w;
};

// Every curve tween keeps moving while the game is paused: a fixed step a frame, whatever
// the frame time.
TEST_F(UiTween, CurveTweensAdvanceByTheirPauseStepAtTimeScaleZero) {
  // Each entry adds its own component but returns it as the shared base type, so one loop can read
  // the progress of them all. The fades get their graphic first, a RawImage for one and an Image
  // for the other, since its alpha is what they change.
  struct Case {
    const char* name;
    std::function<curve_tween*(Object&)> add;
    float step;
  };
  const Case cases[] = {
      {"curveMove", [](Object& o) { return o.add_component<curveMove>(); }, 0.025f},
      {"CurveMoveNew", [](Object& o) { return o.add_component<CurveMoveNew>(); }, 0.025f},
      {"curve_fadeout",
       [](Object& o) {
         o.add_component<RawImage>();
         return o.add_component<curve_fadeout>();
       },
       0.03f},
      {"curve_fadeout_image",
       [](Object& o) {
         o.add_component<Image>();
         return o.add_component<curve_fadeout_image>();
       },
       0.03f},
      {"popup_scaling", [](Object& o) { return o.add_component<popup_scaling>(); }, 0.03f},
  };
  w.time().set_time_scale(0.f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Object& o = widget(c.name);
    curve_tween* t = c.add(o);
    o.set_active(true);
    // If the frame time counted, this half-second frame would push t far beyond one step. Ten
    // frames are to give exactly ten steps: 0.25 for the slides, 0.3 for the others.
    frames(1, 0.5f);  // a long frame moves it no further than a short one
    frames(9, kFrame);
    EXPECT_NEAR(t->incrementStep, 10 * c.step, 1e-4f);
    // At 70 frames even the slower step of 0.025 adds up to more than 1. The check asks for at
    // least 1 because a tween may overshoot the end by part of a step.
    frames(60);
    EXPECT_GE(t->incrementStep, 1.f);
    w.destroy(o);
  }
}

TEST_F(UiTween, APanelOpenedDuringAPauseSlidesInAndRevealsItsFollowUpsOnce) {
  Object& follow = w.create_object("Follow");
  Object& panel = widget("Panel");
  auto* slide = panel.add_component<curveMove>();
  slide->next_obj = {follow.ref()};
  // A straight curve makes x rise on every frame, which the loop below relies on.
  slide->curve = AnimationCurve::linear(0.f, 0.f, 1.f, 1.f);
  auto* rt = panel.get_component<RectTransform>();
  w.time().set_time_scale(0.f);
  panel.set_active(true);
  frames(1);
  EXPECT_FALSE(follow.active_self());
  // The slide starts at 100 - 200 = -100 and has made one small step by now, so it must still be
  // left of -50.
  EXPECT_LT(rt->anchored_position.x, 100.f - 150.f) << "starts 200 to the left";
  float last = rt->anchored_position.x;
  // With the frame above these make 15 steps of 0.025, so t = 0.375; the follow-up appears within
  // the next two steps.
  for (int i = 0; i < 14; ++i) {
    frames(1);
    EXPECT_GT(rt->anchored_position.x, last);
    last = rt->anchored_position.x;
  }
  EXPECT_FALSE(follow.active_self());  // t = 0.375
  frames(2);                           // t = 0.425
  EXPECT_TRUE(follow.active_self());
  // Switched off by hand, so that a second reveal during the rest of the slide would be noticed.
  follow.set_active(false);
  frames(40);
  EXPECT_FALSE(follow.active_self()) << "shown once only";
  EXPECT_NEAR(rt->anchored_position.x, 100.f, 0.5f);
  EXPECT_FLOAT_EQ(rt->anchored_position.y, 50.f);

  // At normal speed t moves by speed x frame time; shown again, it starts over.
  w.time().set_time_scale(1.f);
  // Showing the panel again resets t and the position within set_active, before any frame runs, so
  // the panel never appears at rest first. It also lets the follow-up be revealed once more.
  panel.set_active(false);
  panel.set_active(true);
  EXPECT_FLOAT_EQ(slide->incrementStep, 0.f);
  EXPECT_FLOAT_EQ(rt->anchored_position.x, -100.f);
  // Six frames of 0.05 s are 0.3 s, and t = 0.6 means a speed of 2 per second. That is past the
  // reveal point, so the follow-up is back on.
  frames(6, 0.05f);
  EXPECT_NEAR(slide->incrementStep, 0.6f, 1e-4f);
  EXPECT_TRUE(follow.active_self());
}

TEST_F(UiTween, SlidesStandStillUnderTheRatingPromptOrAHouseInterstitial) {
  struct Case {
    bool rate_panel, interstitial;
    bool curve_move_held, curve_move_new_held;
  };
  // The rating panel holds back only curveMove, while the interstitial holds back both kinds of
  // slide.
  const Case cases[] = {
      {false, false, false, false},
      {true, false, true, false},
      {false, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rate_panel) + std::to_string(c.interstitial));
    // The slides get no reference to this object, so its name matters: curveMove has to find it in
    // the world by itself.
    Object& rate = w.create_object("RateUsPanel");
    rate.set_active(c.rate_panel);
    house_interstitial::custom_ins_started = c.interstitial;
    Object& a = widget("A");
    auto* old_slide = a.add_component<curveMove>();
    Object& b = widget("B");
    auto* new_slide = b.add_component<CurveMoveNew>();
    a.set_active(true);
    b.set_active(true);
    frames(5);
    // A held slide hasn't moved at all, so its t is still exactly 0 after five frames.
    EXPECT_EQ(old_slide->incrementStep == 0.f, c.curve_move_held);
    EXPECT_EQ(new_slide->incrementStep == 0.f, c.curve_move_new_held);
    // Once the cover goes the slide goes on.
    rate.set_active(false);
    // This flag is static: left set, it would hold the slides of the next case and of later tests.
    house_interstitial::custom_ins_started = false;
    frames(1);
    EXPECT_GT(old_slide->incrementStep, 0.f);
    for (Object* o : {&rate, &a, &b}) w.destroy(*o);
    frames(1);
  }
}

TEST_F(UiTween, DefinedPositionIsTheRestPositionInTheParentsSpace) {
  Object& parent = w.create_object("Parent");
  // The parent is moved off the origin so that mixing up the spaces shows: in world space the item
  // rests at (11, 22, 33), in the parent's space at (1, 2, 3).
  parent.transform().set_position({10.f, 20.f, 30.f});
  Object& item = w.create_object("Item", &parent.transform());
  item.transform().set_local_position({1.f, 2.f, 3.f});
  auto* slide = item.add_component<CurveMoveNew>();
  frames(1);
  EXPECT_NE(item.transform().local_position(), glm::vec3(1.f, 2.f, 3.f)) << "slid out";
  // Puts the item straight back at rest, without waiting for the slide to end.
  slide->set_defined_pos();
  EXPECT_EQ(item.transform().local_position(), glm::vec3(1.f, 2.f, 3.f));
}

TEST_F(UiTween, FadeStartsHalfTransparentTheFirstTimeAndFullyTransparentLater) {
  Object& backdrop = w.create_object("Backdrop");
  backdrop.set_active(false);
  auto* image = backdrop.add_component<RawImage>();
  // The three colour channels differ so that a fade touching more than alpha would be caught by
  // the red check below.
  image->color = {0.2f, 0.4f, 0.6f, 1.f};
  auto* fade = backdrop.add_component<curve_fadeout>();
  fade->curve = AnimationCurve::linear(0.f, 0.f, 1.f, 1.f);
  for (float start_alpha : {0.5f, 0.f}) {
    SCOPED_TRACE(start_alpha);
    backdrop.set_active(true);
    // On a later show alpha is already 0 before any frame. The first time the half-transparent
    // start is set up only during the first frame, so there is nothing to check yet.
    if (start_alpha == 0.f) {
      EXPECT_FLOAT_EQ(image->color.a, 0.f);
    }
    frames(1);  // the start (first time) and the first blend, by curve(0) = 0
    EXPECT_FLOAT_EQ(image->color.a, start_alpha);
    EXPECT_FLOAT_EQ(image->color.r, 0.2f);
    float last = image->color.a;
    frames(10);
    EXPECT_GT(image->color.a, last);
    frames(40);  // t passes 1 after half a second
    EXPECT_NEAR(image->color.a, 1.f, 0.01f);
    backdrop.set_active(false);
  }
}

TEST_F(UiTween, ImageFadeRevealsItsFollowUpsAtTheEndAndCanHideItself) {
  Object& follow = w.create_object("Follow");
  Object& title = w.create_object("Title");
  title.set_active(false);
  auto* image = title.add_component<Image>();
  auto* fade = title.add_component<curve_fadeout_image>();
  fade->next_obj = {follow.ref()};
  // Alpha runs between these two offsets instead of from 0 to 1, so the finished fade rests at
  // 0.8.
  fade->initial_offset = 0.2f;
  fade->final_offset = 0.8f;
  title.set_active(true);
  frames(1);
  EXPECT_TRUE(follow.active_self()) << "hidden only at later enables";
  EXPECT_NEAR(image->color.a, 0.2f, 1e-4f);
  frames(40);
  EXPECT_NEAR(image->color.a, 0.8f, 0.01f);

  fade->should_disable = true;
  title.set_active(false);
  title.set_active(true);
  // From the second show on, the follow-up is hidden as soon as the object is enabled, with no
  // frame in between.
  EXPECT_FALSE(follow.active_self());
  frames(10);  // t = 0.33
  EXPECT_FALSE(follow.active_self());
  EXPECT_TRUE(title.active_self());
  // 35 frames at 1/30 each bring t to about 1.17, past the end: the follow-up appears and the
  // title switches itself off.
  frames(25);
  EXPECT_TRUE(follow.active_self());
  EXPECT_FALSE(title.active_self());
}

TEST_F(UiTween, PopupGrowsToItsFullSizeThenShowsItsFollowUps) {
  Object& close = w.create_object("Close");
  Object& popup = w.create_object("Popup");
  popup.set_active(false);
  auto* pop = popup.add_component<popup_scaling>();
  pop->initial_scale_factor = 0.2f;
  pop->final_scale_factor = 1.1f;
  pop->next_obj = {close.ref()};
  popup.set_active(true);
  frames(1);
  EXPECT_FALSE(close.active_self());
  EXPECT_NEAR(popup.transform().local_scale().x, 0.2f, 0.01f);
  // Thirty frames add 0.9 to t, which leaves it just short of the end; the three frames further
  // down add 0.09 and carry it past 1.
  frames(30, 0.03f);  // speed 1: t = 0.93
  EXPECT_FALSE(close.active_self());
  // The popup is already larger than normal size here because it grows towards 1.1, yet its
  // follow-up still waits for the end.
  EXPECT_GT(popup.transform().local_scale().x, 1.f);
  frames(3, 0.03f);
  EXPECT_TRUE(close.active_self());
  // Compared exactly: the last frame has to set the final scale itself, not a blend that comes
  // close to it.
  EXPECT_EQ(popup.transform().local_scale(), glm::vec3(1.1f)) << "ends at its full size";
}

TEST_F(UiTween, SoundPacedPopupPlaysItsHitAndLeavesAnEffect) {
  w.add_service<Audio>(w, std::filesystem::path(ZORVEX_SOURCE_CONTENT));
  // The effect is made from a template by name, so the world needs a scene manager with the game's
  // content.
  w.set_scenes(std::make_unique<SceneManager>(w, std::filesystem::path(ZORVEX_SOURCE_CONTENT)));
  struct Case {
    const char* clip;  // popup_hit lasts a quarter of a second; a missing clip has no length
    bool muted;
    int plays_after_start;  // 0.1 of the way: once more, with the effect
    float t_after_three;    // three frames of 0.02 s: 0.08 a frame by the sound, then 0.02
  };
  // A quarter-second clip turns a 0.02 s frame into 0.02 / 0.25 = 0.08 of the way. The first frame
  // still counts 0.02, so three frames give 0.02 + 0.08 + 0.08 = 0.18. Muted or without a clip
  // length, all three count 0.02, giving 0.06.
  const Case cases[] = {
      {"popup_hit", false, 1, 0.18f},
      {"no_such_clip", false, 0, 0.06f},
      {"popup_hit", true, 0, 0.06f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.clip) + (c.muted ? " muted" : ""));
    battle_session().isSoundMute = c.muted;
    Object& popup = w.create_object("Popup");
    popup.transform().set_position({3.f, 4.f, 5.f});
    popup.set_active(false);
    popup.add_component<AudioSource>()->play_on_awake = false;
    auto* pop = popup.add_component<popup_scaling>();
    pop->is_sound_depended = true;
    pop->hit_sound = ClipRef{c.clip};
    pop->sound_end_effect = TemplateRef{"impact"};
    popup.set_active(true);
    // Both counts are taken after the popup is shown, so only what the following frames play or
    // create is measured.
    const size_t before = w.service<Audio>()->plays().size();
    const size_t objects_before = w.object_count();
    frames(1, 0.02f);  // start: no hit yet
    frames(2, 0.02f);
    EXPECT_NEAR(pop->incrementStep, c.t_after_three, 1e-3f);
    const auto& plays = w.service<Audio>()->plays();
    EXPECT_EQ(static_cast<int>(plays.size() - before), c.plays_after_start);
    if (c.plays_after_start) {
      EXPECT_EQ(plays.back().clip, "popup_hit");
      EXPECT_FLOAT_EQ(plays.back().volume, 1.f);
      EXPECT_GT(w.object_count(), objects_before) << "the effect was made";
    }
    // Shown again: the hit plays at once.
    popup.set_active(false);
    popup.set_active(true);
    // No frame has run since the popup was shown again, so this second hit comes from enabling it.
    // The list is held by reference and already includes the new play.
    EXPECT_EQ(static_cast<int>(plays.size() - before), 2 * c.plays_after_start);
    w.destroy(popup);
    frames(1);
  }
}

TEST_F(UiTween, SlashIsDrawnThenStretchedAndAZeroDurationEndsAtOnce) {
  struct Case {
    float draw, scale;
    int frames_to_draw, frames_to_scale;  // at 0.05 s
  };
  // At 0.05 s a frame, 0.25 s of drawing takes 5 frames and 1.5 s of stretching takes 30. The
  // second row has no duration at all and must finish without dividing by zero.
  const Case cases[] = {{0.25f, 1.5f, 5, 30}, {0.f, 0.f, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.draw);
    Object& slash = w.create_object("Slash");
    slash.set_active(false);
    Object& line = w.create_object("Line", &slash.transform());
    auto* fill = line.add_component<Image>();
    auto* s = slash.add_component<scratch_effect>();
    s->time_of_scrath = c.draw;
    s->time_of_scaling = c.scale;
    s->child_image = ref_to(*fill);
    slash.set_active(true);
    // A step of zero length runs the start without using up any drawing time, so the frame counts
    // below begin at exactly zero.
    w.step(0.f);  // the start: drawn from nothing
    // The final scale isn't a fixed number but falls within a range, so the later checks compare
    // with the value stored in the component.
    EXPECT_GE(s->final_scale.x, 2.5f);
    EXPECT_LE(s->final_scale.x, 3.f);
    EXPECT_GE(s->final_scale.y, 1.f);
    EXPECT_LE(s->final_scale.y, 1.3f);
    EXPECT_FALSE(std::isnan(fill->fill_amount()));
    frames(c.frames_to_draw, 0.05f);
    EXPECT_FLOAT_EQ(fill->fill_amount(), 1.f);
    EXPECT_EQ(slash.transform().local_scale(), glm::vec3(1.f)) << "not stretched while drawing";
    // One frame before the end the slash has to be short of its final scale. With zero durations
    // this runs no frame at all, and the scale is still 1.
    frames(c.frames_to_scale - 1, 0.05f);
    EXPECT_LT(slash.transform().local_scale().x, s->final_scale.x);
    // One frame more than the durations need, so that rounding in the summed frame times can't
    // leave the stretch unfinished.
    frames(2, 0.05f);
    EXPECT_EQ(slash.transform().local_scale(), s->final_scale);
    w.destroy(slash);
    frames(1);
  }
}

TEST_F(UiTween, GlowFadesUpToHalfStrengthAndStops) {
  Object& glow = w.create_object("Glow");
  auto* r = glow.add_component<MeshRenderer>();
  r->material().set_color("_TintColor", {1.f, 0.5f, 0.f, 1.f});
  auto* fade = glow.add_component<fade_in_out>();
  glow.send_message("fade_in");
  frames(1);
  EXPECT_FLOAT_EQ(r->material().color("_TintColor").a, 1.f) << "fade_in does nothing";
  fade->fade_out();
  // Despite its name, fade_out raises the strength: it begins again from 0 and gains 0.07 in each
  // 0.1 s frame, so seven frames make 0.49.
  frames(7, 0.1f);  // 0.49
  EXPECT_NEAR(r->material().color("_TintColor").a, 0.49f, 1e-4f);
  EXPECT_FLOAT_EQ(r->material().color("_TintColor").g, 0.5f);
  // 0.49 is still below a half, so one more step is taken, to 0.56. The fade stops only once it
  // has passed the half and doesn't pull the value back to 0.5.
  frames(1, 0.1f);
  EXPECT_NEAR(r->material().color("_TintColor").a, 0.56f, 1e-4f);
  frames(5, 0.1f);
  EXPECT_NEAR(r->material().color("_TintColor").a, 0.56f, 1e-4f) << "stopped";
}

TEST_F(UiTween, ClipPlaysWhenShownAndHidesItsObjectAfterItsLengthInGameTime) {
  for (const char* clip : {"fired_anim_1", "missing"}) {
    SCOPED_TRACE(clip);
    Object& shot = w.create_object("Shot");
    shot.set_active(false);
    auto* anim = shot.add_component<ClipAnimation>();
    anim->clips = {{"fired_anim_1", 0.5f, WrapMode::Once, ""}};
    // Automatic play is off, so if the clip is playing, on_enable_anim started it.
    anim->play_automatically = false;
    auto* fx = shot.add_component<on_enable_anim>();
    fx->anim_name = clip;
    const bool known = std::string(clip) == "fired_anim_1";
    w.time().set_time_scale(0.f);
    shot.set_active(true);
    EXPECT_EQ(anim->is_playing("fired_anim_1"), known);
    // A full second of real time, twice the length of the clip, must not hide the object while the
    // game is paused.
    frames(60);
    EXPECT_TRUE(shot.active_self()) << "game time stands still";
    w.time().set_time_scale(1.f);
    // 24 frames of 0.02 s are 0.48 s, just short of the half-second clip; two more make 0.52 s.
    // With an unknown clip name there is no length to wait for, and the object stays.
    frames(24, 0.02f);
    EXPECT_TRUE(shot.active_self());
    frames(2, 0.02f);
    EXPECT_EQ(shot.active_self(), !known);
    w.destroy(shot);
    frames(1);
  }
}

TEST_F(UiTween, GradientColoursTheTopAndBottomOfWholeQuads) {
  Object& canvas = w.create_object("Canvas");
  canvas.add_component<RectTransform>();
  canvas.add_component<Canvas>();
  Object& bar = w.create_object("Bar", &canvas.transform());
  bar.add_component<RectTransform>();
  // The grey is there to be replaced: the vertices must come out in exactly the gradient's
  // colours, not tinted by the image.
  bar.add_component<Image>()->color = {0.5f, 0.5f, 0.5f, 1.f};
  auto* g = bar.add_component<ColorGradient>();
  g->topColor = {1.f, 0.f, 0.f, 1.f};
  g->bottomColor = {0.f, 0.f, 1.f, 0.5f};
  frames(1);
  const auto items = build_ui_draw_list(w);
  ASSERT_EQ(items.size(), 1u);
  const auto& mesh = items[0].mesh;
  ASSERT_EQ(mesh.size(), 6u);
  const Rect r = items[0].rect;
  for (const UiVertex& v : mesh) {
    // In canvas space y grows upwards, so the vertices at the rectangle's largest y are the top
    // ones.
    const bool top = v.position.y == r.max.y;
    EXPECT_EQ(v.color, top ? g->topColor : g->bottomColor);
  }

  // A stream with a stray triangle: only the whole group of six is coloured.
  std::vector<UiVertex> stream = quad_triangle_stream(r, Color::white());
  // Growing the stream from six vertices to nine adds three white ones, half a quad.
  stream.resize(9, UiVertex{{0.f, 0.f}, Color::white()});
  g->modify_mesh(stream);
  EXPECT_EQ(stream[5].color, g->topColor);
  EXPECT_EQ(stream[4].color, g->bottomColor);
  for (size_t i = 6; i < 9; ++i) EXPECT_EQ(stream[i].color, Color::white());

  g->set_enabled(false);
  // The bar is still drawn, but without a vertex mesh of its own once the gradient is off.
  EXPECT_TRUE(build_ui_draw_list(w)[0].mesh.empty());
}

TEST_F(UiTween, OnlyTheFirstKeptObjectSurvivesAndStaysAcrossScenes) {
  Object& first = w.create_object("Music");
  first.add_component<infinite_object>();
  // No frame has run yet, so the object must be marked as kept as soon as the component is added.
  w.destroy_scene_objects();
  frames(1);
  Object& second = w.create_object("Music");
  second.add_component<infinite_object>();
  frames(1);
  ASSERT_NE(w.find("Music"), nullptr);
  // Both objects have the same name, so the address is compared to show that the older one
  // survived.
  EXPECT_EQ(w.find("Music"), &first);
  EXPECT_EQ(w.object_count(), 1u);
}

TEST_F(UiTween, CameraGivesLayer29ItsOwnDistanceEveryFrame) {
  Object& cam = w.create_object("Camera");
  auto* camera = cam.add_component<Camera>();
  cam.add_component<CamFarHandler>()->Val = 35.f;
  frames(1);
  for (int layer = 0; layer < Camera::kLayers; ++layer)
    EXPECT_FLOAT_EQ(camera->layer_cull_distances[layer], layer == 29 ? 35.f : 0.f) << layer;
  // A value set from outside lasts only until the next frame, when the handler writes the whole
  // list again: 35 for layer 29 and 0 for the rest.
  camera->layer_cull_distances[3] = 9.f;
  frames(1);
  EXPECT_FLOAT_EQ(camera->layer_cull_distances[3], 0.f);
}

TEST_F(UiTween, BeamReachesItsTargetAndFacesIt) {
  Object& target = w.create_object("Target");
  target.transform().set_position({0.f, 0.f, 0.f});
  Object& beam = w.create_object("Beam");
  beam.transform().set_position({3.f, 0.f, -4.f});
  auto* line = beam.add_component<LineRenderer>();
  auto* c = beam.add_component<LineRenderControl>();
  c->mat = std::make_shared<Material>("beam");
  frames(1);
  // Without a target the beam must not turn at all, so its rotation is still the identity.
  EXPECT_EQ(beam.transform().rotation(), glm::quat(1.f, 0.f, 0.f, 0.f)) << "no target";

  c->target = target.ref();
  frames(1);
  ASSERT_EQ(line->position_count(), 2u);
  // The beam stands at (3, 0, -4), and the square root of 9 + 16 makes it 5 long. Its end lies at
  // z = 5 in its own space, which reaches the target only because the object is turned to face it.
  EXPECT_NEAR(line->positions[1].z, 5.f, 1e-4f);
  EXPECT_FALSE(line->use_world_space);
  // The texture repeats once per unit of length, so its pattern isn't stretched as the beam grows.
  EXPECT_EQ(c->mat->texture_scale("_DisTex"), glm::vec2(5.f, 1.f));
  EXPECT_EQ(line->material, c->mat);
  // The way to the target is (-3, 0, 4), which divided by the length 5 gives (-0.6, 0, 0.8).
  const glm::vec3 forward = beam.transform().forward();
  EXPECT_NEAR(forward.x, -0.6f, 1e-4f);
  EXPECT_NEAR(forward.z, 0.8f, 1e-4f);

  // Standing on the target: the beam shrinks to nothing and keeps its heading.
  beam.transform().set_position({0.f, 0.f, 0.f});
  // With no distance left there is no direction to turn to; normalising a zero vector would fill
  // the rotation with NaN, so the last heading has to stay.
  frames(1);
  EXPECT_FLOAT_EQ(line->positions[1].z, 0.f);
  EXPECT_NEAR(beam.transform().forward().x, -0.6f, 1e-4f);
  EXPECT_FALSE(std::isnan(beam.transform().rotation().w));
}

}  // namespace
}  // namespace zx
