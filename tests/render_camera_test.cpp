/*
 * Checks how a camera maps between world, viewport and screen, how the screen size reaches it,
 * which camera counts as the main one, and which renderers it sees. Each test fills the fixture's
 * own world with cameras or boxes and compares the answers of the Render service and the cameras
 * with values worked out by hand or by plain trigonometry. Screen size is shared through the
 * service, so changing it there changes the cameras' aspect.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render.h"
#include "platform/render/render_registration.h"

namespace zx {
namespace {

using ::testing::ElementsAre;

// The tolerance holds for each axis by itself, and a miss does not stop the test, so one run can
// report several wrong components.
void expect_near(const glm::vec3& got, const glm::vec3& want, float tolerance) {
  EXPECT_NEAR(got.x, want.x, tolerance);
  EXPECT_NEAR(got.y, want.y, tolerance);
  EXPECT_NEAR(got.z, want.z, tolerance);
}

class RenderCamera : public ::testing::Test {
 protected:
  // Runs after the members below are built: the world and its Render service exist by then, but no
  // component has been added yet.
  void SetUp() override { register_render_components(registry()); }

  Camera& add_camera(const std::string& name, const glm::vec3& position = glm::vec3(0.f),
                     const glm::vec3& euler = glm::vec3(0.f)) {
    Object& o = world.create_object(name);
    o.transform().set_position(position);
    o.transform().set_euler_angles(euler);
    return *o.add_component<Camera>();
  }

  World world{7};
  // Must stay below `world`, which its initialiser uses.
  Render& render = world.add_service<Render>(world);
};

struct ProjectionCase {
  float fov;
  int width, height;
};

TEST_F(RenderCamera, ScreenPointsAndRaysAgreeWithTheFieldOfView) {
  // The third case swaps the sides of the first at the same angle, which shows that the field of
  // view is measured vertically in portrait as well.
  const ProjectionCase cases[] = {{60.f, 1280, 720}, {90.f, 1280, 720}, {60.f, 720, 1280}};
  // Moved, pitched and turned, so that an error in position or rotation cannot cancel out as it
  // could at the origin.
  Camera& cam = add_camera("Cam", {1.f, 2.f, -3.f}, {10.f, 30.f, 0.f});
  const Transform& t = cam.transform();
  for (const ProjectionCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "fov " << c.fov << " at " << c.width << "x" << c.height);
    cam.field_of_view = c.fov;
    render.screen().set_size(c.width, c.height);
    const float w = static_cast<float>(c.width), h = static_cast<float>(c.height);
    EXPECT_FLOAT_EQ(cam.aspect(), w / h);

    // The centre looks straight ahead from the near plane.
    const Camera::Ray centre = cam.screen_point_to_ray({w / 2, h / 2});
    expect_near(centre.direction, t.forward(), 1e-5f);
    expect_near(centre.origin, t.position() + t.forward() * cam.near_clip, 1e-5f);

    // Points on the edges of the view land on the edges of the screen, right and up positive.
    const float d = 12.f, half = std::tan(glm::radians(c.fov) / 2.f);
    const glm::vec3 ahead = t.position() + t.forward() * d;
    expect_near(cam.world_to_screen_point(ahead + t.up() * (d * half)), {w / 2, h, d}, 1e-2f);
    expect_near(cam.world_to_screen_point(ahead + t.right() * (d * half * w / h)), {w, h / 2, d},
                1e-2f);

    // Round trips: along rays through pixels, and from world points back to themselves.
    for (const glm::vec2 pixel :
         {glm::vec2(0, 0), glm::vec2(w, h), glm::vec2(0.3f * w, 0.8f * h)}) {
      const Camera::Ray ray = cam.screen_point_to_ray(pixel);
      EXPECT_NEAR(glm::length(ray.direction), 1.f, 1e-5f);
      const glm::vec3 p = ray.point(25.f);
      const glm::vec3 s = cam.world_to_screen_point(p);
      EXPECT_NEAR(s.x, pixel.x, 1e-2f);
      EXPECT_NEAR(s.y, pixel.y, 1e-2f);
      // Screen z is depth along the forward axis, not distance from the camera; for a corner pixel
      // the distance is the larger of the two.
      EXPECT_NEAR(s.z, glm::dot(p - t.position(), t.forward()), 1e-4f);
      expect_near(cam.screen_to_world_point(s), p, 1e-3f);
    }
    // Only the round trip is checked here, not the viewport values themselves.
    const glm::vec3 v = cam.world_to_viewport_point(ahead + t.right() * 2.f);
    expect_near(cam.viewport_to_world_point(v), ahead + t.right() * 2.f, 1e-3f);
  }
}

TEST_F(RenderCamera, ScreenTurnsWithOrientationAndAspectFollows) {
  Camera& cam = add_camera("Cam");
  Screen& screen = render.screen();
  EXPECT_EQ(screen.width(), 1280);
  EXPECT_EQ(screen.height(), 720);
  screen.set_orientation(ScreenOrientation::Portrait);
  EXPECT_EQ(screen.width(), 720);
  EXPECT_EQ(screen.height(), 1280);
  EXPECT_FLOAT_EQ(cam.aspect(), 720.f / 1280.f);
  screen.set_orientation(ScreenOrientation::PortraitUpsideDown);  // still portrait: no turn
  EXPECT_EQ(screen.width(), 720);
  screen.set_orientation(ScreenOrientation::LandscapeRight);
  EXPECT_EQ(screen.width(), 1280);
  screen.set_size(0, -5);  // kept drawable
  EXPECT_EQ(screen.width(), 1);
  EXPECT_EQ(screen.height(), 1);

  // Without a render service the camera keeps the headless default screen.
  World bare;
  // The fixture's screen is 1x1 by now, so the ratio expected below cannot have come from it.
  Camera* lone = bare.create_object("Lone").add_component<Camera>();
  EXPECT_FLOAT_EQ(lone->aspect(), 1280.f / 720.f);
}

TEST_F(RenderCamera, MainCameraIsTheFirstEnabledOneOnAnActiveTaggedObject) {
  // The first three cameras each miss one condition: the tag, being enabled, or an active object.
  // They are created before First, so creation order alone would pick one of them.
  Camera& untagged = add_camera("Untagged");
  Camera& disabled = add_camera("Disabled");
  disabled.object().set_tag("MainCamera");
  disabled.set_enabled(false);
  Camera& hidden = add_camera("Hidden");
  hidden.object().set_tag("MainCamera");
  hidden.object().set_active(false);
  Camera& first = add_camera("First");
  first.object().set_tag("MainCamera");
  Camera& second = add_camera("Second");
  second.object().set_tag("MainCamera");

  EXPECT_EQ(render.main_camera(), &first);
  EXPECT_EQ(Camera::main(world), &first);
  first.set_enabled(false);
  EXPECT_EQ(render.main_camera(), &second);
  hidden.object().set_active(true);
  // Hidden wins over Second because it was created earlier, although it became active later.
  EXPECT_EQ(render.main_camera(), &hidden);
  world.destroy(hidden.object());
  world.destroy(second.object());
  world.step(1.f / 60);
  // The tagged cameras left, Disabled and First, are both switched off, and the enabled untagged
  // one is not taken instead.
  EXPECT_EQ(render.main_camera(), nullptr);

  // Drawing order: enabled cameras by depth, ties in creation order.
  Camera& back = add_camera("Back");
  back.depth = -1.f;
  Camera& overlay = add_camera("Overlay");
  overlay.depth = 5.f;
  // Untagged keeps its default depth and falls between -1 and 5. Disabled and First are absent
  // because they are not enabled.
  EXPECT_THAT(render.cameras(), ElementsAre(&back, &untagged, &overlay));
}

struct CullCase {
  const char* what;
  int layer;
  glm::vec3 position;
  glm::vec3 size;
  bool visible;
};

TEST_F(RenderCamera, VisibleRenderersFollowMaskLayerDistancesAndView) {
  Camera& cam = add_camera("Cam");
  cam.far_clip = 100.f;
  cam.culling_mask = LayerMask::of({0, 3, 4});
  cam.layer_cull_distances[3] = 20.f;
  cam.layer_cull_distances[4] = 500.f;  // farther than far_clip: far_clip still holds
  // The camera is at the origin looking along +z. The floor's centre at z 40 is beyond its layer's
  // limit of 20, but its length of 50 brings the near end to 40 - 25 = 15, so the bounds decide
  // and not the centre. The box off to the side is 40 across at depth 10, about 76 degrees from
  // the axis.
  const CullCase cases[] = {
      {"near, default layer", 0, {0, 0, 10}, {1, 1, 1}, true},
      {"layer not in the mask", 1, {0, 0, 10}, {1, 1, 1}, false},
      {"inside the layer distance", 3, {0, 0, 15}, {1, 1, 1}, true},
      {"beyond the layer distance", 3, {0, 0, 30}, {1, 1, 1}, false},
      {"no distance: far clip", 0, {0, 0, 90}, {1, 1, 1}, true},
      {"beyond far clip", 0, {0, 0, 110}, {1, 1, 1}, false},
      {"layer distance above far clip", 4, {0, 0, 110}, {1, 1, 1}, false},
      {"behind the camera", 0, {0, 0, -10}, {1, 1, 1}, false},
      {"off to the side", 0, {40, 0, 10}, {1, 1, 1}, false},
      {"long floor reaching into range", 3, {0, -1, 40}, {10, 1, 50}, true},
  };
  std::vector<MeshRenderer*> expected;
  for (const CullCase& c : cases) {
    Object& o = world.create_object(c.what);
    o.set_layer(c.layer);
    o.transform().set_position(c.position);
    auto* r = o.add_component<MeshRenderer>();
    r->size = c.size;
    EXPECT_EQ(Render::sees(cam, *r), c.visible) << c.what;
    // Collected in creation order, and the vector comparison below also demands that order.
    if (c.visible) expected.push_back(r);
  }
  EXPECT_EQ(render.visible_renderers(cam), expected);

  // Switched-off renderers are not drawn at all.
  expected.front()->set_enabled(false);
  // One renderer is switched off by its component and the other through its object. Of the four
  // visible ones, the two in the middle remain.
  expected.back()->object().set_active(false);
  EXPECT_EQ(render.visible_renderers(cam),
            std::vector<MeshRenderer*>(expected.begin() + 1, expected.end() - 1));
}

}  // namespace
}  // namespace zx
