// glTF models headless: reading, bone poses from clips, cross-fades through the animator
// graph, things held on bones, ragdoll limbs, and damaged files.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "app/registration.h"
#include "platform/anim/anim_registration.h"
#include "platform/anim/animation.h"
#include "platform/anim/animator.h"
#include "platform/anim/bone_attachment.h"
#include "platform/anim/pose.h"
#include "platform/anim/skeleton.h"
#include "platform/core/transform.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_registration.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/model.h"
#include "platform/render/render_registration.h"
#include "platform/scene/content_check.h"
#include "tests/gltf_fixture.h"
#include "tests/test_components.h"

namespace zx::test {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// The sine and cosine of 45 degrees, for the expected positions of a bone turned half-way to a
// right angle.
constexpr float kRoot2 = 0.70710678f;

// Compares by the distance between the points, so the tolerance of 1e-4 covers all three axes
// together.
void expect_near(const glm::vec3& a, const glm::vec3& b, const std::string& what) {
  EXPECT_NEAR(glm::distance(a, b), 0.f, 1e-4f)
      << what << ": (" << a.x << ", " << a.y << ", " << a.z << ") against (" << b.x << ", " << b.y
      << ", " << b.z << ")";
}

// A failed load is reported here with the loader's message but does not end the test, so callers
// assert on the result before they use it.
std::shared_ptr<const Model> load(const TempContent& content, const std::string& name) {
  std::string error;
  auto m = load_model(content.dir(), name, error);
  EXPECT_TRUE(m) << error;
  return m;
}

TEST(ModelFiles, ReadMeshesMaterialsSkinsAndClipsMirroredIntoTheEnginesSpace) {
  TempContent content;
  write_test_model(content.dir() / "models/arm.glb");
  const auto model = load(content, "models/arm.glb");
  ASSERT_TRUE(model);
  std::string error;
  // This compares pointers: a second load of the same name must hand back the same shared model,
  // not an equal copy.
  EXPECT_EQ(load_model(content.dir(), "models/arm.glb", error), model) << "read once";

  ASSERT_EQ(model->meshes.size(), 1u);
  ASSERT_EQ(model->meshes[0].primitives.size(), 1u);
  const ModelPrimitive& p = model->meshes[0].primitives[0];
  EXPECT_EQ(p.vertices.size(), 12u);
  EXPECT_EQ(p.indices.size(), 48u);
  EXPECT_TRUE(p.skinned);
  EXPECT_EQ(p.material, 0);
  // Every side faces away from the column's axis after mirroring: the winding was turned
  // back over with it.
  for (size_t i = 0; i < p.indices.size(); i += 3) {
    const glm::vec3 a = p.vertices[p.indices[i]].position,
                    b = p.vertices[p.indices[i + 1]].position,
                    c = p.vertices[p.indices[i + 2]].position;
    const glm::vec3 centre = (a + b + c) / 3.f;
    // The cross product is the triangle's normal by its winding. Its dot product with the centre,
    // with y dropped, is positive only if it points away from the y axis. Mirroring one axis flips
    // every normal computed this way, so without swapping the index order each triangle would fail
    // here.
    EXPECT_GT(glm::dot(glm::cross(b - a, c - a), glm::vec3(centre.x, 0.f, centre.z)), 0.f)
        << "triangle " << i / 3;
  }
  // Texture rows count from the bottom: glTF's v = 0 row is at the top.
  EXPECT_FLOAT_EQ(p.vertices[0].uv.y, 1.f);

  ASSERT_EQ(model->materials.size(), 1u);
  const ModelMaterial& mat = model->materials[0];
  expect_near(glm::vec3(mat.base_color), {1.f, 0.5f, 0.2f}, "base colour");
  expect_near(mat.emissive, {0.1f, 0.f, 0.f}, "emission");
  EXPECT_FLOAT_EQ(mat.roughness, 0.5f);
  ASSERT_EQ(mat.base_color_texture, 0);
  ASSERT_EQ(model->textures.size(), 1u);
  EXPECT_EQ(model->textures[0].size, glm::ivec2(2, 2));
  std::vector<unsigned char> rgba;
  glm::ivec2 size;
  ASSERT_TRUE(decode_model_texture(model->textures[0], rgba, size, error)) << error;
  EXPECT_EQ(size, glm::ivec2(2, 2));
  EXPECT_EQ(rgba[0], 255);
  EXPECT_EQ(rgba[4], 128);

  EXPECT_EQ(model->find_node("upper"), 1);
  ASSERT_EQ(model->skins.size(), 1u);
  EXPECT_EQ(model->skins[0].joints, (std::vector<int>{0, 1}));
  // Asserted before the next line uses the result as an index, since a clip that isn't found gives
  // a negative number.
  ASSERT_GE(model->find_clip("Bend"), 0);
  EXPECT_FLOAT_EQ(model->clips[model->find_clip("Bend")].duration, 2.f);
  EXPECT_EQ(model->clips.size(), 5u);

  std::vector<glm::mat4> rest;
  model_matrices(*model, rest_pose(*model), rest);
  // The first index picks the node and the second the matrix column; column 3 is the translation.
  // The x sign is turned by the mirroring.
  expect_near(glm::vec3(rest[3][3]), {-0.5f, 0.f, 0.f}, "the marker at glTF x = +0.5");
  // The inverse bind matrices undo the rest pose exactly: at rest the skin does nothing.
  std::vector<glm::mat4> skin;
  skin_matrices(model->skins[0], rest, skin);
  for (const glm::mat4& m : skin)
    for (int c = 0; c < 4; ++c) expect_near(glm::vec3(m[c]), glm::vec3(glm::mat4(1.f)[c]), "skin");
}

// Poses sampled straight from the clips: where a point on a bone lands at a time.
TEST(ModelClips, PoseBonesAtKnownTimesWithLinearAndStepKeys) {
  TempContent content;
  write_test_model(content.dir() / "models/arm.glb");
  const auto model = load(content, "models/arm.glb");
  ASSERT_TRUE(model);
  struct Case {
    const char* clip;
    float time;
    int node;
    glm::vec3 local;     // a point in the node's space
    glm::vec3 expected;  // where it is in the model's space
  };
  // In the Bend cases the root moves 1 m a second towards -x, and the upper bone, 1 m above it,
  // turns 90 degrees in the first second. At 0.5 s the bone starts at (-0.5, 1) and its tip is one
  // unit further at 45 degrees: (-0.5 + 0.7071, 1 + 0.7071), about (0.207, 1.707). At 1 s the bone
  // starts at (-1, 1) and lies along +x, so its tip is at (0, 1).
  const Case cases[] = {
      {"Bend", 0.f, 1, {0, 1, 0}, {0, 2, 0}},
      // Half-way: the upper bone turned 45 degrees about z, the root 0.5 m along glTF +x.
      {"Bend", 0.5f, 1, {0, 0, 0}, {-0.5f, 1, 0}},
      {"Bend", 0.5f, 1, {0, 1, 0}, {-(0.5f - kRoot2), 1 + kRoot2, 0}},
      {"Bend", 1.f, 1, {0, 1, 0}, {0, 1, 0}},
      {"Bend", 1.5f, 0, {0, 0, 0}, {-1.5f, 0, 0}},
      {"Bend", 9.f, 0, {0, 0, 0}, {-2.f, 0, 0}},  // held at the last key
      {"Slide", 0.5f, 0, {0, 0, 0}, {0, 0, 0}},   // a step holds until its next key
      {"Slide", 1.f, 0, {0, 0, 0}, {0, 0, 4}},
      {"Glide", 0.5f, 0, {0, 0, 0}, {0, 0, 2}},
      {"Glide", 0.25f, 0, {0, 0, 0}, {0, 0, 1}},
  };
  for (const Case& c : cases) {
    // Each case starts again from the rest pose, so nothing sampled for one case is carried into
    // the next.
    Pose pose = rest_pose(*model);
    const int clip = model->find_clip(c.clip);
    ASSERT_GE(clip, 0) << c.clip;
    sample_clip(model->clips[clip], c.time, pose);
    std::vector<glm::mat4> m;
    model_matrices(*model, pose, m);
    expect_near(glm::vec3(m[c.node] * glm::vec4(c.local, 1.f)), c.expected,
                std::string(c.clip) + " at " + std::to_string(c.time));
  }
  // The blend of two poses half-way: positions half-way, rotations half the angle.
  Pose a = rest_pose(*model), b = a, mid;
  // Only b is sampled, at 1 s, where the bone has turned 90 degrees and the root stands at x = -1.
  // Half-way from rest is therefore 45 degrees and x = -0.5.
  sample_clip(model->clips[model->find_clip("Bend")], 1.f, b);
  blend_poses(a, b, 0.5f, mid);
  const float angle = glm::angle(mid[1].rotation);
  EXPECT_NEAR(angle, glm::radians(45.f), 1e-4f);
  expect_near(mid[0].translation, {-0.5f, 0, 0}, "root half-way");
}

// Idle and Lift name no clip, while Wave names Bend and stretches it over its own 4 s. The one
// transition needs the Go trigger and fades over 0.4 s, which is eight of the fixture's default
// steps. Nothing leads to Wave, so the tests enter it with play.
constexpr const char* kArmGraph = R"({
  "parameters": [{"name": "Go", "type": "trigger"}],
  "layers": [{"name": "Base Layer", "default": "Idle",
    "states": [{"name": "Idle", "length": 1, "loop": true},
               {"name": "Lift", "length": 1, "loop": true},
               {"name": "Wave", "clip": "Bend", "length": 4}],
    "transitions": [{"from": "Idle", "to": "Lift", "duration": 0.4,
                     "conditions": [{"parameter": "Go", "mode": "if"}]}]}]})";

// Gives each test a world with physics and animation services and a temporary content directory
// holding the arm model and its graph. Tests build the arm with arm(), which fills in the animator
// and skeleton pointers, null until then, and move time on with steps(). Members are destroyed in
// reverse order, so the world and its services go before the content directory object does.
class SkeletonTest : public ::testing::Test {
 protected:
  // Component types are registered and the files written before the services are added. Animation
  // is given the temporary directory, so the arm's graph is the one written here, while Physics is
  // given the source tree's content.
  void SetUp() override {
    register_test_components();
    register_anim_components(registry());
    register_render_components(registry());
    register_physics_components(registry());
    write_test_model(content.dir() / "models/arm.glb");
    content.write("animators/arm.json", kArmGraph);
    physics = &world.add_service<Physics>(world, ZORVEX_SOURCE_CONTENT);
    world.add_service<Animation>(world, content.dir());
  }
  // An animated arm: its animator on the root, the model and skeleton on a child.
  Object& arm() {
    // The controller's name matches animators/arm.json without its folder and extension. The
    // animator and the skeleton sit on different objects, so the skeleton has to be driven by an
    // animator on its parent. The root is returned so that a test can move the whole arm. The
    // pointers are overwritten by each call, so a test that needs two arms must keep its own
    // copies.
    Object& root = world.create_object("Arm");
    animator = root.add_component<Animator>();
    animator->controller.name = "arm";
    Object& model = world.create_object("Model");
    model.transform().set_parent(&root.transform(), false);
    auto* r = model.add_component<MeshRenderer>();
    r->mesh = "models/arm.glb";
    r->skinned = true;
    skeleton = model.add_component<Skeleton>();
    return root;
  }
  // The tests count on the default of 0.05 s: 20 steps are one second, and 4 steps are half of the
  // graph's 0.4 s fade. Changing it would change their expected poses.
  void steps(int n, float dt = 0.05f) {
    for (int i = 0; i < n; ++i) world.step(dt);
  }
  // The position is in world space, so it includes where the arm's root object stands.
  glm::vec3 root_bone() const { return skeleton->bone_position(skeleton->bone("root")); }

  TempContent content;
  World world;
  Physics* physics = nullptr;
  Animator* animator = nullptr;
  Skeleton* skeleton = nullptr;
};

TEST_F(SkeletonTest, TheGraphsCrossFadeBlendsTheTwoClipsBonesByItsProgress) {
  Object& root = arm();
  root.transform().set_position({10, 0, 0});
  steps(3);
  expect_near(root_bone(), {10, 0, 0}, "Idle");
  // Setting the trigger only asks for the transition; the next step takes it up.
  animator->set_trigger("Go");
  steps(1);  // the fade starts
  ASSERT_TRUE(animator->in_transition());
  steps(4);  // 0.2 s of its 0.4
  // The step that started the fade adds nothing to its progress, so the four after it give 4 ×
  // 0.05 / 0.4 = 0.5. Idle keeps the root bone at height 0 and Lift holds it at 1, which makes the
  // blend 0.5.
  EXPECT_NEAR(animator->transition_progress(), 0.5f, 1e-4f);
  expect_near(root_bone(), {10, 0.5f, 0}, "half-way from Idle to Lift");
  steps(4);
  EXPECT_FALSE(animator->in_transition());
  expect_near(root_bone(), {10, 1, 0}, "Lift");
}

TEST_F(SkeletonTest, AStatePlaysTheClipItNamesOverItsOwnLengthAndCarriesAttachments) {
  Object& root = arm();
  Object& gun = world.create_object("Gun");
  gun.transform().set_parent(&root.transform(), false);
  auto* hold = gun.add_component<BoneAttachment>();
  // The gun is a child of the arm's root and not of the object with the skeleton, so the
  // attachment must find the skeleton elsewhere in the arm. The position below is in the bone's
  // own space, one unit up it, which is the tip.
  hold->bone = "upper";
  hold->position = {0, 1, 0};
  steps(1);
  animator->play("Wave");
  steps(20);  // 1 s of the state's 4: a quarter of Bend's 2 s, so Bend at 0.5 s
  const glm::vec3 tip{-(0.5f - kRoot2), 1 + kRoot2, 0};
  const int upper = skeleton->bone("upper");
  expect_near(skeleton->bone_to_world(upper) * glm::vec4(0, 1, 0, 1), tip, "the bone's tip");
  expect_near(gun.transform().position(), tip, "the gun on the bone");
  // Position alone would not show whether the gun turns. The bone's direction is tip minus start,
  // (0.7071, 0.7071, 0), and the gun's up axis has to match it.
  expect_near(gun.transform().up(), glm::normalize(tip - skeleton->bone_position(upper)),
              "the gun turns with the bone");
}

TEST_F(SkeletonTest, RagdollLimbsFollowTheirBonesUntilTheyFallThenTheBonesFollowThem) {
  Object& root = arm();
  Object& limb = world.create_object("Upper");
  limb.transform().set_parent(&root.transform(), false);
  // The upper bone starts at height 1 and ends at 2. A box 1 m tall centred at 1.5 covers exactly
  // that span, so the limb's centre lies 0.5 up the bone and its lower end, (0, -0.5, 0) in its
  // own space, is the bone's start.
  limb.transform().set_local_position({0, 1.5f, 0});
  limb.add_component<BoxCollider>()->set_size({0.3f, 1.f, 0.3f});
  auto* body = limb.add_component<Rigidbody>();
  body->set_kinematic(true);
  // The two lists are filled as pairs: the first bone goes with the first body. They must keep the
  // same order and length.
  skeleton->ragdoll_bones = {"upper"};
  skeleton->ragdoll_bodies = {ref_to(*body)};
  steps(1);
  animator->play("Wave");
  steps(20);
  const int upper = skeleton->bone("upper");
  // Alive: the limb sits half a metre up its bone, turned with it.
  expect_near(limb.transform().position(),
              glm::vec3(skeleton->bone_to_world(upper) * glm::vec4(0, 0.5f, 0, 1)),
              "kinematic limb on its bone");

  // Dead: the animator stops and the limb falls from where it was.
  const glm::vec3 at_death = limb.transform().position();
  // Control changes hands here. With the animator off no clip poses the bones, and a body that is
  // no longer kinematic is moved by the simulation, so from now on the bone has to take its place
  // from the limb.
  animator->set_enabled(false);
  body->set_kinematic(false);
  steps(10);
  // The bound is loose: free fall at ordinary gravity covers about 1.2 m in these 0.5 s.
  EXPECT_LT(limb.transform().position().y, at_death.y - 0.3f) << "the limb fell";
  expect_near(skeleton->bone_position(upper), limb.transform().transform_point({0, -0.5f, 0}),
              "the bone follows the limb");
  // The skinned column's upper ring goes with the bone: its joint matrix moves it.
  const glm::mat4 joint = skeleton->skin_matrices(0)[1];
  const glm::vec3 ring = glm::vec3(joint * glm::vec4(0, 2, 0, 1));
  expect_near(glm::vec3(skeleton->transform().local_to_world() * glm::vec4(ring, 1)),
              limb.transform().transform_point({0, 0.5f, 0}), "the drawn top of the column");
}

// Bones are worked out only when read: whenever they are read, they are those of the last
// frame, moved with the object since, and the next frame brings the new clip's.
TEST_F(SkeletonTest, BonesReadLateAreTheLastFramesAndANewFrameBringsTheNewClipAndPlace) {
  Object& root = arm();
  Object& gun = world.create_object("Gun");
  gun.transform().set_parent(&root.transform(), false);
  auto* hold = gun.add_component<BoneAttachment>();
  hold->bone = "upper";
  hold->position = {0, 1, 0};
  steps(1);
  animator->play("Wave");
  steps(20);  // Bend at 0.5 s, nothing read meanwhile
  const int upper = skeleton->bone("upper");
  const glm::vec3 wave_tip{-(0.5f - kRoot2), 1 + kRoot2, 0};
  const glm::vec3 idle_tip{0, 2, 0};
  const glm::vec3 moved{100, 0, 0};
  // Between frames: another clip asked for and the arm teleported, neither posed yet.
  animator->play("Idle");
  // The expected values tell the possible mistakes apart. Sampling Idle too early would put the
  // tip at height 2, and ignoring the move would leave it near x = 0 rather than 100.
  root.transform().set_position(moved);
  expect_near(gun.transform().position(), moved + wave_tip, "the gun: last frame's, moved along");
  expect_near(skeleton->bone_to_world(upper) * glm::vec4(0, 1, 0, 1), moved + wave_tip,
              "the bone: last frame's, moved along");
  // One frame is enough to reach Idle's pose in full, so play cuts straight to a state and does
  // not fade into it.
  steps(1);
  expect_near(skeleton->bone_to_world(upper) * glm::vec4(0, 1, 0, 1), moved + idle_tip,
              "the bone after a frame of Idle");
  expect_near(gun.transform().position(), moved + idle_tip, "the gun after a frame of Idle");
  expect_near(gun.transform().up(), glm::vec3(0, 1, 0), "the gun turned with the bone");
  // Read only by a disabled attachment's own switch-off: it stays where that frame put it.
  animator->play("Wave");
  steps(20);
  // Nothing has read the bones since the 20 steps, so switching off must itself bring the gun to
  // that frame's place. Three more steps take Bend from 0.5 s to 0.575 s and shift the root by
  // 0.075 m, so a gun that still followed would miss the expected point.
  hold->set_enabled(false);
  steps(3);
  expect_near(gun.transform().position(), moved + wave_tip, "a switched-off gun stays put");
}

TEST_F(SkeletonTest, AFallenLimbsBoneReadAgainLaterIsWhereTheLimbHasFallenSince) {
  Object& root = arm();
  Object& limb = world.create_object("Upper");
  limb.transform().set_parent(&root.transform(), false);
  limb.transform().set_local_position({0, 1.5f, 0});
  limb.add_component<BoxCollider>()->set_size({0.3f, 1.f, 0.3f});
  auto* body = limb.add_component<Rigidbody>();
  body->set_kinematic(true);
  skeleton->ragdoll_bones = {"upper"};
  skeleton->ragdoll_bodies = {ref_to(*body)};
  steps(2);
  animator->set_enabled(false);
  body->set_kinematic(false);
  const int upper = skeleton->bone("upper");
  // The loop matters because bones are worked out on reading: a result kept from the first read
  // would pass once and then lag behind the limb, which falls for four more steps before each
  // read.
  for (int read = 0; read < 3; ++read) {
    steps(4);
    expect_near(skeleton->bone_position(upper), limb.transform().transform_point({0, -0.5f, 0}),
                "read " + std::to_string(read) + ": the bone follows the limb");
  }
}

TEST(ModelFiles, DamagedOrUnsafeFilesAreContentErrorsNamingTheFile) {
  TempContent content;
  const auto models = content.dir() / "models";
  write_test_model(models / "good.glb");
  std::filesystem::copy_file(models / "good.glb", models / "short.glb");
  std::filesystem::resize_file(models / "short.glb",
                               std::filesystem::file_size(models / "good.glb") / 2);
  content.write("models/text.glb", "this is not a model");
  // Each option set breaks one thing in an otherwise good model, so each error can come from one
  // cause only.
  TestModelOptions joint, too_long, outside;
  joint.joint_beyond_skin = true;
  too_long.accessor_too_long = true;
  outside.image_uri = "../secret.png";
  write_test_model(models / "joint.glb", joint);
  write_test_model(models / "long.glb", too_long);
  // The image does exist at the place the model points to, so the refusal must come from the rule
  // about where images may be and not from a file that can't be found.
  content.write("secret.png", "outside");
  write_test_model(models / "outside.glb", outside);
  const struct {
    const char* name;
    const char* says;
  } cases[] = {
      {"models/short.glb", "not a readable glTF binary file"},
      {"models/text.glb", "not a readable glTF binary file"},
      {"models/joint.glb", "names a joint its skin lacks"},
      {"models/long.glb", "beyond"},
      {"models/outside.glb", "is not inside the file"},
      {"models/none.glb", "missing"},
      {"../models/good.glb", "not a model name"},
      {"models/good.obj", "not a model name"},
  };
  // Every message must begin with the name as it was asked for. No good.obj is ever written, yet
  // its error is about the name and not a missing file, so names are checked before the disk is.
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(load_model(content.dir(), c.name, error), nullptr) << c.name;
    EXPECT_THAT(error, StartsWith(std::string(c.name) + ":"));
    EXPECT_THAT(error, HasSubstr(c.says)) << c.name;
  }
}

TEST(ModelFiles, TheContentCheckReadsEveryModelATemplateNames) {
  register_all_components();
  TempContent content;
  write_test_model(content.dir() / "models/arm.glb");
  // Four bytes that start like a binary glTF file, with nothing after them.
  content.write("models/broken.glb", "glTF");
  content.write("templates/good.json", R"({"name": "Good", "components": [
      {"type": "MeshRenderer", "mesh": "models/arm.glb", "node": "body"},
      {"type": "Skeleton", "ragdoll_bones": ["upper"], "ragdoll_bodies": ["."]},
      {"type": "Rigidbody"}]})");
  // The three faults are spread over a parent and its child: an unreadable model, a node the model
  // lacks and a bone it lacks. The check has to carry on after the first and go down into children
  // to report them all.
  content.write("templates/bad.json", R"({"name": "Bad", "components": [
      {"type": "MeshRenderer", "mesh": "models/broken.glb"}], "children": [
      {"name": "Part", "components": [
        {"type": "MeshRenderer", "mesh": "models/arm.glb", "node": "elbow"},
        {"type": "Skeleton", "ragdoll_bones": ["knee"], "ragdoll_bodies": [null]}]}]})");
  std::vector<std::string> texts;
  for (const ContentProblem& p : check_content(content.dir())) texts.push_back(p.text());
  std::string all;
  for (const auto& t : texts) all += t + "\n";
  // The messages are joined so that the good template can be shown to appear in none of them,
  // whatever their number or order.
  EXPECT_EQ(all.find("templates/good.json"), std::string::npos) << all;
  EXPECT_THAT(all, HasSubstr("templates/bad.json: Bad/MeshRenderer/mesh: models/broken.glb: "));
  EXPECT_THAT(all, HasSubstr("models/arm.glb has no node 'elbow'"));
  EXPECT_THAT(all, HasSubstr("models/arm.glb has no bone 'knee'"));
}

}  // namespace
}  // namespace zx::test
