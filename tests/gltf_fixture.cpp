/*
 * Builds a small skinned, animated glTF model in memory and writes it out as one binary file.
 * Vertex data, indices, matrices and key times pass as plain vectors through Builder, which packs
 * them into a single buffer and hands back the index of each new accessor. Meshes, skin and clips
 * refer to one another only by such indices, many of them written as literals, so the order in
 * which nodes and joints are listed is part of the model's meaning.
 */
#include "tests/gltf_fixture.h"

#include <cmath>
#include <cstring>
#include <vector>

#include <stb_image_write.h>
#include <tiny_gltf.h>

namespace zx::test {

namespace {

// Entries are only appended, so an index a method has returned stays valid while the model grows.
class Builder {
 public:
  tinygltf::Model m;

  Builder() {
    m.asset.version = "2.0";
    m.buffers.emplace_back();
  }

  // Padding comes before the offset is taken, so every view starts on a multiple of 4, as float
  // data needs. The PNG is the block whose length may be uneven, and the float matrices follow it.
  int view(const void* data, size_t bytes) {
    std::vector<unsigned char>& b = m.buffers[0].data;
    while (b.size() % 4) b.push_back(0);
    tinygltf::BufferView v;
    v.buffer = 0;
    v.byteOffset = b.size();
    v.byteLength = bytes;
    const auto* p = static_cast<const unsigned char*>(data);
    b.insert(b.end(), p, p + bytes);
    m.bufferViews.push_back(v);
    return static_cast<int>(m.bufferViews.size() - 1);
  }

  // A count_override of 0 means the true count, such as 36 floats / 3 = 12. Any other value
  // changes only the claim: 1000 positions would need 12000 bytes, while the view still has 144.
  template <class T>
  int accessor(const std::vector<T>& values, int components, int type, int component_type,
               size_t count_override = 0) {
    tinygltf::Accessor a;
    a.bufferView = view(values.data(), values.size() * sizeof(T));
    a.componentType = component_type;
    a.type = type;
    a.count = count_override ? count_override : values.size() / components;
    m.accessors.push_back(a);
    return static_cast<int>(m.accessors.size() - 1);
  }
  int floats(const std::vector<float>& v, int components, int type, size_t count_override = 0) {
    return accessor(v, components, type, TINYGLTF_COMPONENT_TYPE_FLOAT, count_override);
  }

  // The values must hold one entry per key time: four floats each for "rotation", three for any
  // other path. Two rotation keys therefore take eight floats.
  void channel(tinygltf::Animation& a, int node, const char* path, const char* interpolation,
               const std::vector<float>& times, const std::vector<float>& values) {
    tinygltf::AnimationSampler s;
    s.input = floats(times, 1, TINYGLTF_TYPE_SCALAR);
    const bool rotation = std::strcmp(path, "rotation") == 0;
    s.output = floats(values, rotation ? 4 : 3, rotation ? TINYGLTF_TYPE_VEC4 : TINYGLTF_TYPE_VEC3);
    s.interpolation = interpolation;
    a.samplers.push_back(s);
    tinygltf::AnimationChannel c;
    c.sampler = static_cast<int>(a.samplers.size() - 1);
    c.target_node = node;
    c.target_path = path;
    a.channels.push_back(c);
  }
};

// The PNG writer may deliver its output in several pieces, so each is added at the end.
void append_png(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<unsigned char>*>(context);
  const auto* p = static_cast<const unsigned char*>(data);
  out->insert(out->end(), p, p + size);
}

}  // namespace

void write_test_model(const std::filesystem::path& file, const TestModelOptions& options) {
  Builder b;
  // The column: three rings of four corners at y = 0, 1, 2.
  std::vector<float> positions, normals, uvs, weights;
  std::vector<uint16_t> joints;
  // The corners lie on the x and z axes, so the width is measured corner to corner: 0.6 puts them
  // at +0.3 and -0.3. It must not be zero, because the normals divide by the corner's distance
  // from the axis.
  const float h = options.column_width * 0.5f;
  const float corner[4][2] = {{h, 0}, {0, h}, {-h, 0}, {0, -h}};
  for (int ring = 0; ring < 3; ++ring)
    for (const auto& c : corner) {
      positions.insert(positions.end(), {c[0], static_cast<float>(ring), c[1]});
      const float l = std::sqrt(c[0] * c[0] + c[1] * c[1]);
      normals.insert(normals.end(), {c[0] / l, 0.f, c[1] / l});
      uvs.insert(uvs.end(), {c[0] > 0 ? 1.f : 0.f, ring * 0.5f});
      // This indexes the skin's joint list, not the nodes; the two agree here only because that
      // list is {0, 1}.
      const uint16_t joint = ring == 0 ? 0 : (options.joint_beyond_skin ? 5 : 1);
      joints.insert(joints.end(), {joint, 0, 0, 0});
      weights.insert(weights.end(), {1.f, 0.f, 0.f, 0.f});
    }
  std::vector<uint16_t> indices;
  for (uint16_t ring = 0; ring < 2; ++ring)
    for (uint16_t i = 0; i < 4; ++i) {
      // The modulo closes the ring: for ring 1 and i = 3 the quad is 7, 4, 8, 11.
      const uint16_t p0 = ring * 4 + i, p1 = ring * 4 + (i + 1) % 4;
      const uint16_t p2 = p1 + 4, p3 = p0 + 4;
      // Counter-clockwise seen from outside, in glTF's right-handed space.
      indices.insert(indices.end(), {p0, p3, p2, p0, p2, p1});
    }
  tinygltf::Primitive prim;
  prim.mode = TINYGLTF_MODE_TRIANGLES;
  prim.attributes["POSITION"] =
      b.floats(positions, 3, TINYGLTF_TYPE_VEC3, options.accessor_too_long ? 1000 : 0);
  prim.attributes["NORMAL"] = b.floats(normals, 3, TINYGLTF_TYPE_VEC3);
  prim.attributes["TEXCOORD_0"] = b.floats(uvs, 2, TINYGLTF_TYPE_VEC2);
  prim.attributes["JOINTS_0"] =
      b.accessor(joints, 4, TINYGLTF_TYPE_VEC4, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT);
  prim.attributes["WEIGHTS_0"] = b.floats(weights, 4, TINYGLTF_TYPE_VEC4);
  prim.indices =
      b.accessor(indices, 1, TINYGLTF_TYPE_SCALAR, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT);
  prim.material = 0;
  tinygltf::Mesh mesh;
  mesh.name = "column";
  mesh.primitives.push_back(prim);
  b.m.meshes.push_back(mesh);

  // A 2x2 picture: white, grey, white, grey.
  const unsigned char pixels[16] = {255, 255, 255, 255, 128, 128, 128, 255,
                                    255, 255, 255, 255, 128, 128, 128, 255};
  std::vector<unsigned char> png;
  stbi_write_png_to_func(append_png, &png, 2, 2, 4, pixels, 8);
  tinygltf::Image image;
  image.name = "checker";
  if (options.image_uri.empty()) {
    image.bufferView = b.view(png.data(), png.size());
    image.mimeType = "image/png";
  } else {
    image.uri = options.image_uri;
  }
  b.m.images.push_back(image);
  tinygltf::Texture texture;
  texture.source = 0;
  b.m.textures.push_back(texture);
  tinygltf::Material material;
  material.name = "paint";
  material.pbrMetallicRoughness.baseColorFactor = {1.0, 0.5, 0.2, 1.0};
  material.pbrMetallicRoughness.baseColorTexture.index = 0;
  material.pbrMetallicRoughness.roughnessFactor = 0.5;
  material.emissiveFactor = {0.1, 0.0, 0.0};
  b.m.materials.push_back(material);

  tinygltf::Node root, upper, body, marker;
  root.name = "root";
  root.children = {1};
  upper.name = "upper";
  upper.translation = {0, 1, 0};
  body.name = "body";
  body.mesh = 0;
  body.skin = 0;
  marker.name = "marker";
  marker.translation = {0.5, 0, 0};
  b.m.nodes = {root, upper, body, marker};

  tinygltf::Skin skin;
  skin.name = "rig";
  skin.joints = {0, 1};
  // Matrices are stored by column, so the last four numbers are the translation. "upper" rests at
  // y = 1, hence -1: a vertex at y = 2 becomes 1 in the joint's space and returns to 2 in the rest
  // pose.
  const std::vector<float> inverse_bind = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0,  0, 1,
                                           1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1, 0, 1};
  skin.inverseBindMatrices = b.floats(inverse_bind, 16, TINYGLTF_TYPE_MAT4);
  b.m.skins.push_back(skin);

  // A quaternion holds the sine and cosine of half the angle, in x, y, z, w order; both are
  // sqrt(0.5) for 90 degrees.
  const float s = std::sqrt(0.5f);
  // The reference lasts only until the next call, which may move the animations; finish one clip's
  // channels before starting another.
  auto clip = [&](const char* name) -> tinygltf::Animation& {
    b.m.animations.emplace_back();
    b.m.animations.back().name = name;
    return b.m.animations.back();
  };
  b.channel(clip("Idle"), 0, "translation", "LINEAR", {0.f}, {0, 0, 0});
  {
    tinygltf::Animation& bend = clip("Bend");
    b.channel(bend, 1, "rotation", "LINEAR", {0.f, 1.f}, {0, 0, 0, 1, 0, 0, s, s});
    b.channel(bend, 0, "translation", "LINEAR", {0.f, 2.f}, {0, 0, 0, 2, 0, 0});
  }
  b.channel(clip("Slide"), 0, "translation", "STEP", {0.f, 1.f}, {0, 0, 0, 0, 0, 4});
  b.channel(clip("Glide"), 0, "translation", "LINEAR", {0.f, 1.f}, {0, 0, 0, 0, 0, 4});
  b.channel(clip("Lift"), 0, "translation", "LINEAR", {0.f, 1.f}, {0, 1, 0, 0, 1, 0});

  tinygltf::Scene scene;
  // Only root nodes belong here; "upper" is reached through "root".
  scene.nodes = {0, 2, 3};
  b.m.scenes.push_back(scene);
  b.m.defaultScene = 0;
  tinygltf::TinyGLTF writer;
  std::filesystem::create_directories(file.parent_path());
  // The flags are, in order: embed images, embed buffers, no pretty printing, binary output.
  writer.WriteGltfSceneToFile(&b.m, file.string(), true, true, false, true);
}

}  // namespace zx::test
