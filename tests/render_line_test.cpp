/*
 * Checks how a line's points, width and colour are worked out from its fields. The fixture puts a
 * three-point line on an object that is moved, turned and scaled; each test then changes fields
 * and reads the results back. Those follow the fields at once, so no step of the world is needed
 * in between.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/core/world.h"
#include "platform/render/line_renderer.h"
#include "platform/render/render.h"

namespace zx {
namespace {

using ::testing::ElementsAre;
using ::testing::FloatNear;
using ::testing::Pointwise;

MATCHER(VecNear, "") {
  return glm::length(std::get<0>(arg) - std::get<1>(arg)) < 1e-4f;
}

class RenderLine : public ::testing::Test {
 protected:
  LineRenderer& line() {
    Object& o = world.create_object("Beam");
    o.transform().set_position({1, 0, 0});
    o.transform().set_euler_angles({0, 90, 0});
    o.transform().set_local_scale(glm::vec3(2.f));
    auto* l = o.add_component<LineRenderer>();
    l->positions = {{0, 0, 0}, {0, 0, 1}, {0, 0, 3}};
    return *l;
  }
  World world;
  // Must come after world, whose service it refers to.
  Render& render = world.add_service<Render>(world);
};

TEST_F(RenderLine, PositionsInObjectSpaceFollowTheObject) {
  LineRenderer& l = line();
  const std::vector<glm::vec3> world_space = l.positions;
  EXPECT_THAT(l.world_positions(), Pointwise(VecNear(), world_space));
  // Local points are scaled by 2, turned so +z becomes +x, then moved by (1, 0, 0): (0, 0, 3) goes
  // to (6, 0, 0) and ends at (7, 0, 0).
  l.use_world_space = false;
  EXPECT_THAT(l.world_positions(),
              Pointwise(VecNear(), std::vector<glm::vec3>{{1, 0, 0}, {3, 0, 0}, {7, 0, 0}}));
  l.object().transform().set_position({1, 5, 0});
  EXPECT_NEAR(l.world_positions()[2].y, 5.f, 1e-5f);

  l.set_position_count(5);
  EXPECT_EQ(l.positions[4], glm::vec3(0, 0, 3)) << "new points repeat the last";
  l.set_position(9, {1, 1, 1});  // out of range: ignored
  EXPECT_EQ(l.position_count(), 5u);
  EXPECT_THAT(render.lines(), ElementsAre(&l));
}

TEST_F(RenderLine, WidthAndColourBlendAlongTheLength) {
  LineRenderer& l = line();
  l.start_width = 0.4f;
  l.end_width = 0.f;
  l.start_color = Color::white();
  l.end_color = {1, 0, 0, 0};
  // Segments of length 1 and 2 in world space.
  EXPECT_THAT(l.position_fractions(), Pointwise(FloatNear(1e-5f), {0.f, 1.f / 3.f, 1.f}));
  // 0.4 + (0 - 0.4) * 0.25 = 0.3; a fraction past the end gives the end width.
  EXPECT_FLOAT_EQ(l.width_at(0.25f), 0.3f);
  EXPECT_FLOAT_EQ(l.width_at(2.f), 0.f);
  EXPECT_EQ(l.color_at(0.5f), (Color{1, 0.5f, 0.5f, 0.5f}));

  l.positions.assign(3, glm::vec3(4.f));  // no length at all: spread evenly
  EXPECT_THAT(l.position_fractions(), Pointwise(FloatNear(1e-5f), {0.f, 0.5f, 1.f}));
}

}  // namespace
}  // namespace zx
