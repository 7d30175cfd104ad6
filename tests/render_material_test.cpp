/*
 * Checks which material, overlay colour and light intensity the render components report, and how
 * those components are read from scene files. The first tests build objects directly in a world
 * and follow who shares a Material: changing a shared one shows on the other renderers holding it,
 * while a renderer's own copy is cut off from them. The later fixture adds a scene manager over a
 * temporary content folder, writes JSON there, and either loads it into the world or runs the
 * content check on it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/line_renderer.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/render_registration.h"
#include "platform/scene/content_check.h"
#include "tests/test_components.h"

namespace zx {
namespace {

using ::testing::Each;
using ::testing::IsEmpty;
using ::testing::SizeIs;

constexpr Color kRed{1, 0, 0, 1};
constexpr Color kBlue{0, 0, 1, 1};

class RenderMaterial : public ::testing::Test {
 protected:
  void SetUp() override { register_render_components(registry()); }

  MeshRenderer& renderer(const std::string& name, Transform* parent = nullptr) {
    return *world.create_object(name, parent).add_component<MeshRenderer>();
  }

  World world;
};

TEST_F(RenderMaterial, OwnCopyLeavesSharersAloneWhileSharedChangesReachAll) {
  auto original = std::make_shared<Material>("robot");
  original->texture = "robot_diffuse";
  MeshRenderer& a = renderer("A");
  MeshRenderer& b = renderer("B");
  MeshRenderer& c = renderer("C");
  for (MeshRenderer* r : {&a, &b, &c}) r->set_shared_material(original);

  // The first call to material() clones the shared material and puts the clone in the renderer's
  // slot, so a leaves the group of three while b and c still point at original.
  Material& own = a.material();
  own.set_color(kRed);
  EXPECT_EQ(&a.material(), &own) << "the copy is made once";
  EXPECT_EQ(&a.shared_material(), &own) << "the copy is what the renderer now draws";
  EXPECT_EQ(own.texture, "robot_diffuse");
  EXPECT_EQ(b.shared_material().color(), Color::white());

  // b hands out the shared object itself, not a copy, so this write shows through original and c
  // too.
  b.shared_material().set_color(kBlue);
  EXPECT_EQ(original->color(), kBlue);
  EXPECT_EQ(c.shared_material().color(), kBlue);
  EXPECT_EQ(a.material().color(), kRed);

  // A new shared material replaces the copy; asking again copies the new one.
  a.set_shared_material(original);
  EXPECT_EQ(a.shared_material_ptr(), original);
  // Writes to a fresh copy of original, which is blue by now; had the earlier copy been kept, the
  // colour below would be red.
  a.material().set_float("_Glossiness", 0.5f);
  EXPECT_FALSE(original->has_float("_Glossiness"));
  EXPECT_EQ(a.material().color(), kBlue);

  // A renderer without materials gets a default one of its own.
  MeshRenderer& bare = renderer("Bare");
  EXPECT_EQ(bare.material().color(), Color::white());
  EXPECT_EQ(bare.material().texture_scale(), glm::vec2(1.f));
  EXPECT_EQ(bare.material_count(), 1u);
}

// The renderer's own flash overlay wins over its material's; without either nothing is laid
// over, and setting one never touches the materials.
TEST_F(RenderMaterial, OverlayComesFromTheRendererElseItsMaterial) {
  const Color flash{1, 0.2f, 0.1f, 0.6f};
  Material plain, flashing;
  flashing.set_color("_DamageColor", {0, 1, 0, 0.3f});
  const struct {
    const char* what;
    const Material* material;
    bool overlay;
    Color expected;
  } cases[] = {
      {"nothing", &plain, false, Color::clear()},
      {"default material", nullptr, false, Color::clear()},
      {"the material's", &flashing, false, {0, 1, 0, 0.3f}},
      {"the renderer's over a plain one", &plain, true, flash},
      {"the renderer's over the material's", &flashing, true, flash},
      {"the renderer's over the default", nullptr, true, flash},
  };
  MeshRenderer& r = renderer("Part");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.overlay)
      r.set_overlay(flash);
    else
      r.clear_overlay();
    EXPECT_EQ(r.overlay_for(c.material), c.expected);
  }
  // overlay_for takes the material as an argument and must not create the default material that
  // material() would, so the slot count stays 0.
  EXPECT_EQ(r.material_count(), 0u);
  EXPECT_FALSE(plain.has_color("_DamageColor"));
}

TEST_F(RenderMaterial, HierarchyGetsOneSharedCopy) {
  auto body = std::make_shared<Material>("body");
  body->set_color("_TintColor", kRed);
  auto visor = std::make_shared<Material>("visor");
  MeshRenderer& root = renderer("Robot");
  MeshRenderer& arm = renderer("Arm", &root.transform());
  MeshRenderer& hand = renderer("Hand", &arm.transform());
  MeshRenderer& other = renderer("Other");
  root.set_shared_material(body);
  arm.set_shared_material(body);
  hand.set_shared_materials({body, visor});
  other.set_shared_material(body);
  arm.object().set_active(false);  // hidden parts change with the rest

  // Puts a single new Material, cloned from body, in the slots of all three renderers under the
  // root, the inactive arm and hand's visor slot included, and returns it so that one write
  // recolours the whole hierarchy. The source materials are left as they were, which is why Other,
  // outside the hierarchy, stays red.
  std::shared_ptr<Material> copy = share_material_copy(root.object());
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, body);
  EXPECT_EQ(copy->color("_TintColor"), kRed);
  EXPECT_EQ(hand.material_count(), 2u);
  for (MeshRenderer* r : {&root, &arm, &hand})
    EXPECT_THAT(r->materials(), Each(copy)) << r->object().name();

  copy->set_color("_TintColor", kBlue);
  EXPECT_EQ(hand.shared_material(1).color("_TintColor"), kBlue);
  EXPECT_EQ(other.shared_material().color("_TintColor"), kRed);
  EXPECT_EQ(body->color("_TintColor"), kRed);

  // One part can still break away with its own copy.
  hand.material().set_color("_TintColor", Color::black());
  EXPECT_EQ(copy->color("_TintColor"), kBlue);

  // With no renderer in the hierarchy there is nothing to copy, and the caller gets null.
  EXPECT_EQ(share_material_copy(world.create_object("Empty")), nullptr);
}

// A flash dies away over its fade from when it is switched on, and again when switched on
// again; a light without a fade shines steadily.
TEST_F(RenderMaterial, FlashesFadeFromWhenTheyAreSwitchedOn) {
  Object& flash_object = world.create_object("Flash");
  Light& flash = *flash_object.add_component<Light>();
  flash.kind = LightKind::Point;
  flash.intensity = 4.f;
  flash.fade = 0.5f;
  Light& steady = *world.create_object("Lamp").add_component<Light>();
  steady.intensity = 2.f;
  // A step of no length lets the world process the new objects without using up any of the fade.
  world.step(0.f);
  struct Case {
    float after, flash;
  };
  // The expected value is intensity * (1 - after / fade), held at 0: 4 * (1 - 0.4 / 0.5) = 0.8,
  // and at 0.6 the fade is over. The 1e-4 of slack keeps rounding in the summed steps from causing
  // one step more, which would lower the flash by 0.4.
  for (const Case c : {Case{0.f, 4.f}, Case{0.25f, 2.f}, Case{0.4f, 0.8f}, Case{0.6f, 0.f}}) {
    while (world.time().time() < c.after - 1e-4) world.step(0.05f);
    EXPECT_NEAR(flash.current_intensity(), c.flash, 0.05f) << c.after;
    EXPECT_EQ(steady.current_intensity(), 2.f);
  }
  flash_object.set_active(false);
  flash_object.set_active(true);
  EXPECT_NEAR(flash.current_intensity(), 4.f, 1e-4f) << "switched on again, it flashes again";
}

class RenderContent : public RenderMaterial {
 protected:
  void SetUp() override {
    // The base registers the component types, which must be known before a scene that names them
    // is read.
    RenderMaterial::SetUp();
    world.set_scenes(std::make_unique<SceneManager>(world, content.dir()));
  }
  test::TempContent content;
};

TEST_F(RenderContent, ComponentsLoadFromScenes) {
  // The objects use the different value forms the reader accepts: colours as a hex string or as
  // three numbers, enums as integers, culling masks as lists of layer numbers, and null as an
  // empty material slot.
  content.write("scenes/s.json", R"({"objects": [
    {"name": "Cam", "tag": "MainCamera", "components": [{"type": "Camera", "field_of_view": 45,
      "far_clip": 300, "layer_cull_distances": [0, 0, 40], "culling_mask": [0, 2],
      "depth": 1, "clear_color": "#102030"}]},
    {"name": "Robot", "components": [{"type": "MeshRenderer", "mesh": "robot_body",
      "size": [1, 2, 1], "skinned": true, "materials": [
        {"name": "body", "texture": "robot", "colors": {"_Color": [1, 0, 0], "_EmissionColor": "#00ff00"},
         "floats": {"_Glossiness": 0.25}, "texture_scales": {"_MainTex": [2, 3]}},
        null]}]},
    {"name": "Beam", "components": [{"type": "LineRenderer", "positions": [[0, 0, 0], [0, 0, 5]],
      "start_width": 0.2, "end_width": 0.05, "use_world_space": false}]},
    {"name": "Smoke", "components": [{"type": "ParticleSystem", "loop": false, "duration": 2,
      "stop_action": 2, "play_on_awake": false}]},
    {"name": "Sun", "components": [{"type": "Light", "kind": 1, "intensity": 2, "range": 15}]}]})");
  ASSERT_TRUE(world.scenes().load_now("s"));
  EXPECT_THAT(world.log().lines(), IsEmpty());

  Camera* cam = Camera::main(world);
  ASSERT_NE(cam, nullptr);
  EXPECT_EQ(cam->field_of_view, 45.f);
  EXPECT_EQ(cam->cull_distance(2), 40.f);
  EXPECT_EQ(cam->cull_distance(31), 300.f) << "layers the file leaves out use far_clip";
  EXPECT_TRUE(cam->culling_mask.contains(2));
  EXPECT_FALSE(cam->culling_mask.contains(1));

  auto* robot = world.find("Robot")->get_component<MeshRenderer>();
  EXPECT_EQ(robot->mesh_kind(), MeshKind::Asset);
  EXPECT_TRUE(robot->skinned);
  ASSERT_EQ(robot->material_count(), 2u);
  const Material& body = robot->shared_material();
  EXPECT_EQ(body.name, "body");
  EXPECT_EQ(body.texture, "robot");
  EXPECT_EQ(body.color(), kRed);
  EXPECT_EQ(body.color("_EmissionColor"), (Color{0, 1, 0, 1}));
  EXPECT_EQ(body.get_float("_Glossiness"), 0.25f);
  EXPECT_EQ(body.texture_scale(), glm::vec2(2, 3));
  // The empty slot is kept, so the material indices match the file.
  EXPECT_EQ(robot->materials()[1], nullptr);

  // Fields write back in the form they are read in.
  const ComponentType& type = MeshRenderer::static_type();
  const Json written = type.write_field(*robot, *type.find_field("materials"));
  // A colour read as hex is written as four numbers, alpha included.
  EXPECT_EQ(written[0]["colors"]["_EmissionColor"], Json::parse("[0, 1, 0, 1]"));
  EXPECT_TRUE(written[1].is_null());

  EXPECT_EQ(world.find("Beam")->get_component<LineRenderer>()->end_width, 0.05f);
  auto* smoke = world.find("Smoke")->get_component<ParticleSystem>();
  EXPECT_EQ(smoke->stop_action, StopAction::Destroy);
  EXPECT_FALSE(smoke->is_playing());
  EXPECT_EQ(world.find("Sun")->get_component<Light>()->kind, LightKind::Point);
}

// A JSON fragment for one material slot and the tail of the path its problem must carry.
struct BadMaterial {
  const char* material;
  const char* problem;
};

TEST_F(RenderContent, BadMaterialsAreRefusedWithTheirPath) {
  const BadMaterial cases[] = {
      {R"("shiny")", "materials[0]"},
      {R"({"colour": {}})", "materials[0]/colour"},
      {R"({"colors": {"_Color": "blue"}})", "materials[0]/colors/_Color"},
      {R"({"colors": [1, 0, 0]})", "materials[0]/colors"},
      {R"({"floats": {"_Glossiness": "high"}})", "materials[0]/floats/_Glossiness"},
      {R"({"texture_scales": {"_MainTex": [1]}})", "materials[0]/texture_scales/_MainTex"},
  };
  // Each case breaks one thing and must give exactly one problem, whose path leads down to the
  // wrong key or value and stops at the map itself when the map has the wrong type.
  for (const BadMaterial& c : cases) {
    SCOPED_TRACE(c.material);
    // Overwrites the same file each round; the check reads the folder anew.
    content.write("scenes/s.json", std::string(R"({"objects": [{"name": "R", "components": [
        {"type": "MeshRenderer", "materials": [)") +
                                       c.material + "]}]}]}");
    const std::vector<ContentProblem> problems = check_content(content.dir());
    ASSERT_THAT(problems, SizeIs(1));
    EXPECT_EQ(problems[0].file, "scenes/s.json");
    EXPECT_EQ(problems[0].path, std::string("objects/R/components/MeshRenderer/") + c.problem);
  }
}

}  // namespace
}  // namespace zx
