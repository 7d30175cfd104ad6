/*
 * Checks how canvas scale, anchors, fills, sprites and draw lists come out of a small World that
 * each test builds for itself. The layout tests hang RectTransform nodes under a Canvas and
 * compare screen rectangles in pixels, with y growing upwards. The screen size comes from the
 * UiEvents service, which has to be added to the World before a size can be set on it. Nothing
 * here steps the World: rectangles and draw lists are worked out when asked for, so a new screen
 * size, local scale or enabled flag must show in the very next query.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/core/world.h"
#include "platform/scene/scene_manager.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_draw.h"
#include "platform/ui/ui_events.h"
#include "tests/test_components.h"

namespace zx {
namespace {

// The case tables fill this by position, so the order of the members is part of their meaning:
// both anchors as fractions of the parent, the pivot as a fraction of the node itself, then offset
// and size in canvas units.
struct Layout {
  glm::vec2 anchor_min, anchor_max, pivot, position, size;
};

// Size here is a size_delta, added to whatever the anchors span. Only with both anchors at one
// point is it the whole size; with anchors {0, 0} and {1, 1}, a size of -20 leaves a margin of 10
// on each side when the pivot is in the middle.
Object& node(World& w, Object& parent, const char* name, const Layout& l) {
  Object& o = w.create_object(name, &parent.transform());
  auto* rt = o.add_component<RectTransform>();
  rt->set_anchors(l.anchor_min, l.anchor_max);
  rt->pivot = l.pivot;
  rt->anchored_position = l.position;
  rt->size_delta = l.size;
  return o;
}

// The canvas is a root object without a RectTransform of its own; nodes placed under it take the
// whole screen as their parent rectangle.
Object& canvas(World& w, const char* name = "Canvas", int sort_order = 0) {
  Object& o = w.create_object(name);
  o.add_component<Canvas>()->sort_order = sort_order;
  return o;
}

// A thousandth of a pixel absorbs float rounding from the scale factor while still catching a
// wrong anchor, pivot or margin.
void expect_rect(const Rect& r, glm::vec2 min, glm::vec2 max) {
  EXPECT_NEAR(r.min.x, min.x, 1e-3f);
  EXPECT_NEAR(r.min.y, min.y, 1e-3f);
  EXPECT_NEAR(r.max.x, max.x, 1e-3f);
  EXPECT_NEAR(r.max.y, max.y, 1e-3f);
}

// The two ratios are screen width over 1280 and screen height over 720, blended by powers: width
// ratio^(1 - match) * height ratio^match. For 640x1440 at 0.5 the ratios are 0.5 and 2, whose
// product is 1, so the scale is 1; a plain average would give 1.25.
TEST(UiLayout, CanvasScaleBlendsWidthAndHeightRatios) {
  struct Case {
    glm::vec2 screen;
    float match;
    float scale;
  };
  const Case cases[] = {
      {{1280, 720}, 0.f, 1.f},
      {{2560, 1440}, 0.5f, 2.f},
      {{1920, 1080}, 1.f, 1.5f},
      {{1280, 1024}, 0.f, 1.f},
      {{1280, 1024}, 1.f, 1024.f / 720.f},
      {{1280, 1024}, 0.5f, std::sqrt(1024.f / 720.f)},  // the geometric mean of the two
      {{640, 1440}, 0.5f, 1.f},
      {{1280, 720}, 7.f, 1.f},  // match is clamped to 1
  };
  for (const Case& c : cases) {
    World w;
    UiEvents& ui = w.add_service<UiEvents>(w);
    ui.set_screen_size(c.screen);
    auto* cv = canvas(w).get_component<Canvas>();
    cv->match_width_or_height = c.match;
    EXPECT_NEAR(cv->scale_factor(), c.scale, 1e-4f) << c.screen.x << "x" << c.screen.y;
  }
  World headless;  // no event service: the default screen
  EXPECT_EQ(canvas(headless).get_component<Canvas>()->screen_size(), glm::vec2(1280, 720));
}

// Size is the anchor span times the parent plus size_delta, and the pivot lands on the anchor
// point plus the offset. For the shifted box at 720p the pivot is at (640 - 20, 360 + 30) = (620,
// 390), so with its pivot on the right edge it covers x 520 to 620 and y 370 to 410. On the larger
// screen the sum is done in 1280x960 units and then multiplied by 1.25: the right edge is 620 *
// 1.25 = 775.
TEST(UiLayout, AnchorsPlaceRectsOnTwoScreens) {
  struct Case {
    const char* name;
    Layout layout;
    Rect at_720p;   // 1280x720: scale 1
    Rect at_1200p;  // 1600x1200, matching width: scale 1.25, canvas 1280x960 units
  };
  const Case cases[] = {
      {"stretch with margins",
       {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}},
       {{10, 10}, {1270, 710}},
       {{12.5f, 12.5f}, {1587.5f, 1187.5f}}},
      {"bottom-left corner",
       {{0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}},
       {{10, 20}, {110, 70}},
       {{12.5f, 25}, {137.5f, 87.5f}}},
      {"top-right corner",
       {{1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 50}},
       {{1170, 660}, {1270, 710}},
       {{1462.5f, 1125}, {1587.5f, 1187.5f}}},
      {"centre",
       {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}},
       {{540, 310}, {740, 410}},
       {{675, 537.5f}, {925, 662.5f}}},
      {"top bar",
       {{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 80}},
       {{0, 640}, {1280, 720}},
       {{0, 1100}, {1600, 1200}}},
      {"centre, pivot at its right edge, shifted",
       {{0.5f, 0.5f}, {0.5f, 0.5f}, {1, 0.5f}, {-20, 30}, {100, 40}},
       {{520, 370}, {620, 410}},
       {{650, 612.5f}, {775, 662.5f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    UiEvents& ui = w.add_service<UiEvents>(w);
    Object& root = canvas(w);
    Object& o = node(w, root, "Box", c.layout);
    expect_rect(o.get_component<RectTransform>()->screen_rect(), c.at_720p.min, c.at_720p.max);
    // The same node is asked again after the resize, so a rectangle kept from the first query
    // would fail here. The first query relies on the service starting out at 1280x720.
    ui.set_screen_size({1600, 1200});
    expect_rect(o.get_component<RectTransform>()->screen_rect(), c.at_1200p.min, c.at_1200p.max);
  }
}

// The panel is 200x100 about the centre (640, 360), so it covers 540 to 740 and 310 to 410. The
// dot reaches its corner through an object without a RectTransform, which must pass the panel's
// rectangle and scale on unchanged.
TEST(UiLayout, ChildrenFollowTheirParentsRectAndScale) {
  World w;
  w.add_service<UiEvents>(w);
  Object& root = canvas(w);
  Object& panel =
      node(w, root, "Panel", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}});
  Object& inner = node(w, panel, "Inner", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}});
  Object& bare = w.create_object("Bare", &panel.transform());  // no RectTransform: fills
  Object& dot = node(w, bare, "Dot", {{1, 1}, {1, 1}, {1, 1}, {0, 0}, {10, 10}});
  expect_rect(inner.get_component<RectTransform>()->screen_rect(), {550, 320}, {730, 400});
  expect_rect(dot.get_component<RectTransform>()->screen_rect(), {730, 400}, {740, 410});

  // Scaling the panel about its pivot (the screen centre) scales what it holds with it.
  panel.transform().set_local_scale({2, 2, 1});
  // Doubling about (640, 360) turns half sizes 100 and 50 into 200 and 100. The inner margin grows
  // from 10 to 20 pixels as well, because the child is laid out in unscaled units first.
  expect_rect(panel.get_component<RectTransform>()->screen_rect(), {440, 260}, {840, 460});
  expect_rect(inner.get_component<RectTransform>()->screen_rect(), {460, 280}, {820, 440});
  expect_rect(dot.get_component<RectTransform>()->screen_rect(), {820, 440}, {840, 460});
}

// The limit has to hold on each way in: the setter, the described field that content is read
// through, and the named operation. NaN needs its own case because ordinary comparisons with it
// are false, so a clamp can let it through; it must become 0.
TEST(UiLayout, FillAmountStaysWithinZeroAndOne) {
  World w;
  auto* image = w.create_object("I").add_component<Image>();
  const FieldDesc* field = Image::static_type().find_field("fill_amount");
  ASSERT_NE(field, nullptr);
  // Only error() matters here: it collects messages so that the test can tell a silent clamp from
  // a refusal. The other overrides exist because the interface requires them.
  struct NoReader : FieldReader {
    void error(std::string_view what) override { errors.emplace_back(what); }
    void push(std::string_view) override {}
    void pop() override {}
    void resolve(const std::string&, std::function<std::string(Object&)>) override {}
    std::vector<std::string> errors;
  } reader;

  struct Case {
    float written;
    float read;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case by_code[] = {{0.4f, 0.4f}, {1.5f, 1.f}, {-0.2f, 0.f}, {nan, 0.f}, {1.f, 1.f}};
  for (const Case& c : by_code) {
    image->set_fill_amount(c.written);
    EXPECT_FLOAT_EQ(image->fill_amount(), c.read) << c.written;
  }
  const Case by_field[] = {{3.f, 1.f}, {-1.f, 0.f}, {0.25f, 0.25f}};  // content, driver
  for (const Case& c : by_field) {
    Image::static_type().read_field(*image, *field, Json(c.written), reader);
    EXPECT_FLOAT_EQ(image->fill_amount(), c.read) << c.written;
    // Writing the field back must give the clamped value, so content read as 3 is saved as 1.
    EXPECT_EQ(Image::static_type().write_field(*image, *field), Json(c.read));
  }
  EXPECT_TRUE(reader.errors.empty());
  ASSERT_TRUE(call_operation(*image, "set_fill_amount", 9.f));
  EXPECT_FLOAT_EQ(image->fill_amount(), 1.f);

  // An enum outside its range is refused rather than stored.
  const FieldDesc* method = Image::static_type().find_field("fill_method");
  Image::static_type().read_field(*image, *method, Json(7), reader);
  // The field keeps the value it had before the read, and the single message names the accepted
  // range.
  EXPECT_EQ(image->fill_method, Image::FillMethod::Horizontal);
  ASSERT_EQ(reader.errors.size(), 1u);
  EXPECT_NE(reader.errors[0].find("0..2"), std::string::npos) << reader.errors[0];
}

// A PNG's first chunk is enough for its size.
std::string png_header(unsigned width, unsigned height) {
  // The explicit length is needed because the literal holds NUL bytes; without it the string would
  // end after the eight signature bytes.
  std::string s("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
  // PNG stores numbers with the high byte first, so the shift runs from 24 down to 0: 170 becomes
  // 00 00 00 aa.
  for (unsigned v : {width, height})
    for (int shift = 24; shift >= 0; shift -= 8) s.push_back(static_cast<char>(v >> shift & 0xff));
  // Width and height fill 8 of the 13 bytes the chunk announces; five zero bytes make up the rest.
  return s + std::string(5, '\0');
}

TEST(UiLayout, NativeSizeIsTheSpritesPixels) {
  test::TempContent content;
  content.write("sprites/badge.png", png_header(170, 90));
  content.write("sprites/not_a_picture.png", "hello, world, this is text");
  content.write("sprites/huge.png", png_header(100000, 4));
  World w;
  w.set_scenes(std::make_unique<SceneManager>(w, content.dir()));
  Object& root = canvas(w);
  Object& o = node(w, root, "Badge", {{0.2f, 0.2f}, {0.8f, 0.8f}, {0.5f, 0.5f}, {5, 6}, {-4, -4}});
  auto* image = o.add_component<Image>();
  auto* rt = o.get_component<RectTransform>();
  // A refusal must leave the rectangle as it was. The names cover an absent file, a file that is
  // not a PNG, a width of 100000, and a path that climbs out of the sprite folder even though it
  // leads back to a real picture.
  for (const char* refused : {"", "missing", "not_a_picture", "huge", "../sprites/badge"}) {
    SCOPED_TRACE(refused);
    image->sprite = SpriteRef{refused};
    EXPECT_FALSE(image->set_native_size());
    EXPECT_EQ(rt->size_delta, glm::vec2(-4, -4));
    EXPECT_EQ(rt->anchor_max, glm::vec2(0.8f, 0.8f));
  }
  image->sprite = SpriteRef{"badge"};
  ASSERT_TRUE(image->set_native_size());
  EXPECT_EQ(rt->size_delta, glm::vec2(170, 90));
  // The anchors must meet for size_delta to be the whole size. Left at 0.2 and 0.8, they would add
  // 0.6 * 1280 = 768 units to the 170.
  EXPECT_EQ(rt->anchor_max, rt->anchor_min);
  EXPECT_EQ(rt->anchored_position, glm::vec2(5, 6));
}

// Pixels made at run time draw in place of a content picture and stay alive while a widget
// shows them; pixels whose count does not fit their size are never handed on.
TEST(UiLayout, RuntimePixelsDrawInPlaceOfTheContentPicture) {
  struct Pixels {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
  };
  auto picture = std::make_shared<Pixels>(Pixels{2, 1, {255, 0, 0, 255, 0, 0, 255, 255}});
  const RuntimePixels pixels = RuntimePixels::of(std::shared_ptr<const Pixels>(picture));
  ASSERT_TRUE(pixels);
  EXPECT_EQ(pixels.size, glm::ivec2(2, 1));
  // The bytes are shared, not copied, so the RuntimePixels has to keep their owner alive along
  // with the pointer.
  EXPECT_EQ(pixels.rgba.get(), picture->rgba.data());
  // A picture needs width * height * 4 bytes: 2x2 needs 16 and has 8. The other two have a byte
  // count that fits, 0 for 0x1 and 4 for -1x-1, so only a check on the sides themselves refuses
  // them.
  for (const Pixels& bad : {Pixels{2, 2, std::vector<unsigned char>(8)}, Pixels{0, 1, {}},
                            Pixels{-1, -1, std::vector<unsigned char>(4)}})
    EXPECT_FALSE(RuntimePixels::of(std::make_shared<const Pixels>(bad)));
  EXPECT_FALSE(RuntimePixels::of(std::shared_ptr<const Pixels>()));

  World w;
  w.add_service<UiEvents>(w).set_screen_size({1280, 720});
  Object& c = canvas(w, "C", 0);
  const Layout box{{0, 0}, {0, 0}, {0, 0}, {10, 10}, {100, 40}};
  auto* image = node(w, c, "Icon", box).add_component<Image>();
  image->show(Picture{SpriteRef{"ui/fallback"}, pixels});
  auto* raw = node(w, c, "Raw", box).add_component<RawImage>();
  raw->texture = "render_target";
  picture.reset();  // the widgets keep the pixels alive

  std::vector<UiDrawItem> items = build_ui_draw_list(w);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].pixels, pixels);
  // Four bytes make a pixel, so index 4 is the red of the second one.
  EXPECT_EQ(items[0].pixels.rgba.get()[4], 0);  // the second pixel is blue
  EXPECT_FALSE(items[1].pixels);
  EXPECT_EQ(items[1].source, "render_target");

  // With no pixels the sprite name counts again, while on the raw image the pixels now take over
  // from the texture name.
  image->show(Picture{SpriteRef{"ui/fallback"}, {}});
  raw->pixels = pixels;
  items = build_ui_draw_list(w);
  EXPECT_FALSE(items[0].pixels);
  EXPECT_EQ(items[0].source, "ui/fallback");
  EXPECT_EQ(items[1].pixels, pixels);
}

// Canvases go by sort order rather than creation, and within one a parent comes before its
// children and siblings keep their creation order. Inactive objects and disabled widgets are left
// out, so seven images and texts give five items.
TEST(UiLayout, DrawListShowsWhatIsVisibleBottomFirst) {
  World w;
  UiEvents& ui = w.add_service<UiEvents>(w);
  ui.set_screen_size({2560, 1440});
  Object& top = canvas(w, "Top", 5);  // created first, drawn last
  Object& under = canvas(w, "Under", 0);
  const Layout full{{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}};
  const Layout box{{0, 0}, {0, 0}, {0, 0}, {10, 10}, {100, 40}};

  node(w, top, "Veil", full).add_component<Image>()->color = {0, 0, 0, 0.5f};
  Object& bg = node(w, under, "Background", full);
  bg.add_component<Image>()->sprite = SpriteRef{"ui/bg"};
  Object& gauge = node(w, bg, "Gauge", box);
  auto* fill = gauge.add_component<Image>();
  fill->image_type = Image::Type::Filled;
  fill->fill_method = Image::FillMethod::Radial360;
  fill->set_fill_amount(0.25f);
  Object& label = node(w, bg, "Label", box);
  auto* text = label.add_component<Text>();
  text->text = "Score";
  text->font_size = 20;
  Object& hidden = node(w, bg, "Hidden", box);
  hidden.add_component<Image>();
  hidden.set_active(false);
  node(w, bg, "Off", box).add_component<Image>()->set_enabled(false);
  Object& press = node(w, bg, "Press", box);
  press.add_component<Image>()->color = {1, 0.5f, 1, 1};
  auto* button = press.add_component<Button>();
  button->press_began();

  const std::vector<UiDrawItem> items = build_ui_draw_list(w);
  std::vector<std::string> order;
  for (const UiDrawItem& i : items) order.push_back(i.object->name());
  EXPECT_EQ(order, (std::vector<std::string>{"Background", "Gauge", "Label", "Press", "Veil"}));
  ASSERT_EQ(items.size(), 5u);
  EXPECT_EQ(items[0].source, "ui/bg");
  expect_rect(items[0].rect, {0, 0}, {2560, 1440});
  // Items are in screen pixels: the box at (10, 10) sized 100x40 doubles to 20..220 by 20..100,
  // and the font size goes from 20 to 40 by the same factor.
  expect_rect(items[1].rect, {20, 20}, {220, 100});  // canvas scale 2
  EXPECT_EQ(items[1].fill_method, Image::FillMethod::Radial360);
  EXPECT_FLOAT_EQ(items[1].fill_amount, 0.25f);
  EXPECT_EQ(items[2].kind, UiDrawItem::Kind::Text);
  EXPECT_EQ(items[2].text, "Score");
  EXPECT_FLOAT_EQ(items[2].font_size, 40.f);
  const Color pressed = button->pressed_color;
  // The button's tint multiplies the image's own colour channel by channel, so the 0.5 green stays
  // a factor.
  EXPECT_FLOAT_EQ(items[3].color.g, 0.5f * pressed.g);  // tinted by the held button
  EXPECT_FLOAT_EQ(items[3].color.r, pressed.r);
  EXPECT_FLOAT_EQ(items[4].color.a, 0.5f);

  under.get_component<Canvas>()->set_enabled(false);
  // Switching off a canvas drops all that it holds, which leaves only the veil of the other one.
  EXPECT_EQ(build_ui_draw_list(w).size(), 1u);
}

}  // namespace
}  // namespace zx

// A backdrop cropped to fill keeps its picture's aspect on any screen: the middle band of the
// picture along the axis the rectangle is short on, all of it along the other.
TEST(UiLayout, CropToFillKeepsThePicturesAspect) {
  struct Case {
    glm::vec2 rect, picture, uv_min, uv_max;
  };
  const Case cases[] = {
      {{1280, 720}, {960, 540}, {0, 0}, {1, 1}},           // the same shape: all of it
      {{960, 720}, {960, 540}, {0.125f, 0}, {0.875f, 1}},  // 4:3 screen: the middle 3/4 across
      {{1280, 360}, {960, 540}, {0, 0.25f}, {1, 0.75f}},   // a wide strip: the middle half up
      {{0, 720}, {960, 540}, {0, 0}, {1, 1}},              // nothing to fill
      {{1280, 720}, {0, 0}, {0, 0}, {1, 1}},               // no picture size known
  };
  // The kept share is the ratio of the two aspects: 960x720 is 4:3 and the picture 16:9, so (4/3)
  // / (16/9) = 0.75 is kept, from 0.125 to 0.875. With a zero side there is no ratio to form, and
  // the full range comes back.
  for (const Case& c : cases) {
    const zx::UvRange uv = zx::crop_to_fill_uv(c.rect, c.picture);
    for (int axis = 0; axis < 2; ++axis) {
      EXPECT_NEAR(uv.min[axis], c.uv_min[axis], 1e-5f) << c.rect.x << "x" << c.rect.y;
      EXPECT_NEAR(uv.max[axis], c.uv_max[axis], 1e-5f) << c.rect.x << "x" << c.rect.y;
    }
  }
}
