/*
 * Turns a .glb file into a Model, checking it along the way. load_model finds the file and caches
 * the outcome, read_model parses the bytes with tinygltf, and convert walks the parsed data in an
 * order that matters: materials before meshes, and nodes before skins and clips, because later
 * steps check indices against earlier results. Accessors checks the raw buffers. Conversion
 * problems are thrown as Bad and caught in read_model, so its callers get a null pointer and a
 * message. Geometry is mirrored in x on the way in, while pictures stay encoded until
 * decode_model_texture.
 */
#include "platform/render/model.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <mutex>

#include <tiny_gltf.h>

#include <glm/gtc/type_ptr.hpp>
#include <glm/gtx/matrix_decompose.hpp>

#include "platform/core/picture.h"
#include "platform/scene/scene_file.h"

namespace zx {

namespace {

// A problem found while converting; the message becomes the content error.
struct Bad {
  // Holds no file name; read_model puts the label in front.
  std::string what;
};

// glTF -> engine space: mirror x.
glm::vec3 mirror(const glm::vec3& v) {
  return {-v.x, v.y, v.z};
}
glm::quat mirror(const glm::quat& q) {
  // A rotation axis mirrors the opposite way to a point: x stays while y and z change sign. The
  // constructor takes w first.
  return {q.w, q.x, -q.y, -q.z};
}
glm::mat4 mirror(glm::mat4 m) {
  // The mirror is applied on both sides of the matrix, so an element changes sign when exactly one
  // of its row and column is x. The one at 0,0 would flip twice and stays. A translation of (2, 3,
  // 4) in column 3 becomes (-2, 3, 4).
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r)
      if ((c == 0) != (r == 0)) m[c][r] = -m[c][r];
  return m;
}

bool finite(const glm::vec4& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

// Reads accessors component by component, with every offset checked against its buffer.
class Accessors {
 public:
  explicit Accessors(const tinygltf::Model& m) : m_(m) {}

  // `index`'s elements as up to four floats each (normalised integers scaled to 0..1 or
  // -1..1); `want` lists the element types accepted.
  std::vector<glm::vec4> read(int index, std::initializer_list<int> want, const char* what) const {
    // Components the element type lacks stay 0, so a VEC3 comes back with w at 0. Every value
    // returned is finite, which lets callers compare and normalise without checking for NaN.
    const tinygltf::Accessor& a = accessor(index, what);
    if (std::find(want.begin(), want.end(), a.type) == want.end())
      throw Bad{std::string(what) + ": unexpected element type"};
    const int n = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(a.type));
    // size here is the bytes of one component, not of the whole element, so c * size steps from
    // one component to the next.
    const auto [base, stride, size] = span(a, what);
    std::vector<glm::vec4> out(a.count, glm::vec4(0.f));
    for (size_t i = 0; i < a.count; ++i)
      for (int c = 0; c < n && c < 4; ++c)
        out[i][c] = component(base + i * stride + static_cast<size_t>(c) * size, a.componentType,
                              a.normalized);
    for (const glm::vec4& v : out)
      if (!finite(v)) throw Bad{std::string(what) + ": a value is not a finite number"};
    return out;
  }

  std::vector<glm::mat4> matrices(int index, const char* what) const {
    const tinygltf::Accessor& a = accessor(index, what);
    if (a.type != TINYGLTF_TYPE_MAT4 || a.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT)
      throw Bad{std::string(what) + ": expected float 4x4 matrices"};
    const auto [base, stride, size] = span(a, what);
    std::vector<glm::mat4> out(a.count);
    for (size_t i = 0; i < a.count; ++i) {
      float f[16];
      // Copied out rather than cast, because the bytes need not be aligned for float. glTF and glm
      // both store matrices column by column, so no transpose is needed.
      std::memcpy(f, base + i * stride, sizeof f);
      for (float v : f)
        if (!std::isfinite(v)) throw Bad{std::string(what) + ": a value is not a finite number"};
      out[i] = glm::make_mat4(f);
    }
    return out;
  }

  std::vector<uint32_t> indices(int index, size_t vertex_count) const {
    // Returns indices that are all below vertex_count, which lets convert_primitive use them on
    // its vertices without another check.
    const tinygltf::Accessor& a = accessor(index, "indices");
    if (a.type != TINYGLTF_TYPE_SCALAR) throw Bad{"indices: expected scalars"};
    const auto [base, stride, size] = span(a, "indices");
    std::vector<uint32_t> out(a.count);
    for (size_t i = 0; i < a.count; ++i) {
      // stride is the view's own step if it has one, so indices need not be tightly packed.
      const unsigned char* p = base + i * stride;
      uint32_t v = 0;
      switch (a.componentType) {
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
          v = *p;
          break;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
          uint16_t s;
          std::memcpy(&s, p, 2);
          v = s;
          break;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
          std::memcpy(&v, p, 4);
          break;
        default:
          throw Bad{"indices: expected unsigned integers"};
      }
      if (v >= vertex_count) throw Bad{"indices: an index beyond the vertices"};
      out[i] = v;
    }
    return out;
  }

  // Gives the length without reading any data, so a caller can refuse an oversized accessor before
  // memory is set aside for it.
  size_t count(int index, const char* what) const { return accessor(index, what).count; }

 private:
  // Where an accessor's elements lie: the first byte, the step from one element to the next, and
  // the bytes in one component.
  struct Span {
    const unsigned char* base;
    size_t stride;
    size_t size;
  };

  // Every read starts here, so an index of -1 or one past the end becomes a Bad and not a wild
  // access.
  const tinygltf::Accessor& accessor(int index, const char* what) const {
    if (index < 0 || static_cast<size_t>(index) >= m_.accessors.size())
      throw Bad{std::string(what) + ": no such accessor"};
    const tinygltf::Accessor& a = m_.accessors[index];
    if (a.sparse.isSparse) throw Bad{std::string(what) + ": sparse accessors are not read"};
    return a;
  }

  // Checks the chain from accessor to view to buffer, and that the last element ends inside the
  // view. The readers above rely on this and do no bounds checks of their own.
  Span span(const tinygltf::Accessor& a, const char* what) const {
    const int size = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(a.componentType));
    const int n = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(a.type));
    if (size <= 0 || n <= 0) throw Bad{std::string(what) + ": unknown component type"};
    if (a.bufferView < 0 || static_cast<size_t>(a.bufferView) >= m_.bufferViews.size())
      throw Bad{std::string(what) + ": no buffer view"};
    const tinygltf::BufferView& v = m_.bufferViews[a.bufferView];
    if (v.buffer < 0 || static_cast<size_t>(v.buffer) >= m_.buffers.size())
      throw Bad{std::string(what) + ": no buffer"};
    const std::vector<unsigned char>& data = m_.buffers[v.buffer].data;
    const size_t element = static_cast<size_t>(size) * n;
    // A view with stride 0 is tightly packed: three floats give a stride of 12.
    const size_t stride = v.byteStride ? v.byteStride : element;
    if (stride < element) throw Bad{std::string(what) + ": stride shorter than an element"};
    // Subtracting from the buffer size avoids adding two numbers from the file, whose sum could
    // wrap.
    if (v.byteOffset > data.size() || v.byteLength > data.size() - v.byteOffset)
      throw Bad{std::string(what) + ": buffer view beyond its buffer"};
    // Besides refusing odd layouts, this cap keeps the product of count and stride below small
    // enough not to wrap.
    if (stride > 256) throw Bad{std::string(what) + ": stride longer than 256 bytes"};
    // The last element needs only its own bytes, not a full stride. With offset 0, 3 elements of
    // 12 bytes and stride 16, the view must hold 2 * 16 + 12 = 44 bytes.
    if (a.count > 0) {
      // Checked in steps so that no sum can wrap round.
      if (a.byteOffset > v.byteLength || a.count > v.byteLength ||
          a.byteOffset + (a.count - 1) * stride + element > v.byteLength)
        throw Bad{std::string(what) + ": accessor beyond its buffer view"};
    }
    return {data.data() + v.byteOffset + a.byteOffset, stride, static_cast<size_t>(size)};
  }

  static float component(const unsigned char* p, int type, bool normalized) {
    switch (type) {
      case TINYGLTF_COMPONENT_TYPE_FLOAT: {
        float f;
        std::memcpy(&f, p, 4);
        return f;
      }
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
        return normalized ? *p / 255.f : *p;
      case TINYGLTF_COMPONENT_TYPE_BYTE: {
        const auto b = static_cast<int8_t>(*p);
        // A signed byte reaches -128, and -128 / 127 lies just below -1, so the result is held at
        // -1. Shorts are treated alike.
        return normalized ? std::max(b / 127.f, -1.f) : b;
      }
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
        uint16_t s;
        std::memcpy(&s, p, 2);
        return normalized ? s / 65535.f : s;
      }
      case TINYGLTF_COMPONENT_TYPE_SHORT: {
        int16_t s;
        std::memcpy(&s, p, 2);
        return normalized ? std::max(s / 32767.f, -1.f) : s;
      }
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
        uint32_t u;
        std::memcpy(&u, p, 4);
        return static_cast<float>(u);
      }
      default:
        return 0.f;
    }
  }

  // Held by reference, so the parsed model must outlive this reader.
  const tinygltf::Model& m_;
};

int attribute(const tinygltf::Primitive& p, const char* name) {
  auto it = p.attributes.find(name);
  // -1 stands for an attribute the primitive does not have.
  return it == p.attributes.end() ? -1 : it->second;
}

ModelPrimitive convert_primitive(const Accessors& acc, const tinygltf::Primitive& p,
                                 size_t material_count) {
  // Builds one drawable primitive. The order of steps counts: positions fix the vertex count the
  // other attributes must match, and the triangles must have their final winding before missing
  // normals are derived from them.
  ModelPrimitive out;
  const int position = attribute(p, "POSITION");
  if (position < 0) throw Bad{"a primitive without positions"};
  const size_t n = acc.count(position, "POSITION");
  // Tested on the count alone, before the positions are read. At least one vertex is also what the
  // bounds below need to start from.
  if (n == 0 || n > ModelLimits::kMaxVertices)
    throw Bad{"a primitive with no vertices or too many"};
  const auto positions = acc.read(position, {TINYGLTF_TYPE_VEC3}, "POSITION");
  out.vertices.resize(n);
  for (size_t i = 0; i < n; ++i) out.vertices[i].position = mirror(glm::vec3(positions[i]));

  // Attributes are matched to vertices by index, so a shorter list would be read past its end in
  // the loops below.
  auto same_count = [&](int index, const char* what) {
    if (acc.count(index, what) != n) throw Bad{std::string(what) + ": count differs from POSITION"};
  };
  const int normal = attribute(p, "NORMAL");
  if (normal >= 0) {
    same_count(normal, "NORMAL");
    const auto normals = acc.read(normal, {TINYGLTF_TYPE_VEC3}, "NORMAL");
    for (size_t i = 0; i < n; ++i) {
      const glm::vec3 v = mirror(glm::vec3(normals[i]));
      const float l = glm::length(v);
      // A normal too short to give a direction becomes straight up instead of dividing by almost
      // 0.
      out.vertices[i].normal = l > 1e-8f ? v / l : glm::vec3(0.f, 1.f, 0.f);
    }
  }
  if (const int uv = attribute(p, "TEXCOORD_0"); uv >= 0) {
    same_count(uv, "TEXCOORD_0");
    const auto uvs = acc.read(uv, {TINYGLTF_TYPE_VEC2}, "TEXCOORD_0");
    // Turns v upside down, so (0.25, 0.1) becomes (0.25, 0.9).
    for (size_t i = 0; i < n; ++i) out.vertices[i].uv = {uvs[i].x, 1.f - uvs[i].y};
  }
  const int joints = attribute(p, "JOINTS_0"), weights = attribute(p, "WEIGHTS_0");
  // Joint numbers mean nothing without weights, nor weights without joints, so a primitive has
  // both or neither.
  if ((joints >= 0) != (weights >= 0)) throw Bad{"JOINTS_0 without WEIGHTS_0 or the reverse"};
  if (joints >= 0) {
    same_count(joints, "JOINTS_0");
    same_count(weights, "WEIGHTS_0");
    const auto j = acc.read(joints, {TINYGLTF_TYPE_VEC4}, "JOINTS_0");
    const auto w = acc.read(weights, {TINYGLTF_TYPE_VEC4}, "WEIGHTS_0");
    for (size_t i = 0; i < n; ++i) {
      // Negative weights are dropped before summing, and the rest are scaled to add up to 1: (2,
      // 1, 1, 0) becomes (0.5, 0.25, 0.25, 0).
      glm::vec4 wi = glm::max(w[i], glm::vec4(0.f));
      const float sum = wi.x + wi.y + wi.z + wi.w;
      // A vertex bound to nothing follows the first joint rather than collapsing to 0.
      wi = sum > 1e-6f ? wi / sum : glm::vec4(1.f, 0.f, 0.f, 0.f);
      for (int c = 0; c < 4; ++c) {
        // Joints arrive as floats, which hold 16-bit whole numbers exactly. The range is checked
        // first because converting a float that does not fit is undefined. Whether the skin has
        // such a joint is checked later, in convert, once the skins are known.
        if (j[i][c] < 0.f || j[i][c] >= 65536.f) throw Bad{"JOINTS_0: joint out of range"};
        out.vertices[i].joints[c] = static_cast<uint16_t>(j[i][c]);
      }
      out.vertices[i].weights = wi;
    }
    out.skinned = true;
  }

  if (p.indices >= 0) {
    if (acc.count(p.indices, "indices") > ModelLimits::kMaxIndices)
      throw Bad{"a primitive with too many indices"};
    out.indices = acc.indices(p.indices, n);
  } else {
    // Without an index list the vertices are taken in order, three to a triangle, so later code
    // can count on indices being there.
    out.indices.resize(n);
    for (size_t i = 0; i < n; ++i) out.indices[i] = static_cast<uint32_t>(i);
  }
  // The loops below step by three and touch i + 1 and i + 2, so a leftover index would lead them
  // past the end.
  if (out.indices.size() % 3 != 0) throw Bad{"a triangle list whose length is not a multiple of 3"};
  // Mirroring turns the winding over: put it back.
  for (size_t i = 0; i < out.indices.size(); i += 3)
    std::swap(out.indices[i + 1], out.indices[i + 2]);

  if (normal < 0) {
    // Smooth normals from the faces, weighted by their area.
    for (ModelVertex& v : out.vertices) v.normal = glm::vec3(0.f);
    // Runs after the swap above, as the order of b and c decides which side the normal points to.
    for (size_t i = 0; i < out.indices.size(); i += 3) {
      ModelVertex& a = out.vertices[out.indices[i]];
      ModelVertex& b = out.vertices[out.indices[i + 1]];
      ModelVertex& c = out.vertices[out.indices[i + 2]];
      // The cross product is twice as long as the triangle's area. Adding it without normalising
      // is what gives larger faces more say.
      const glm::vec3 f = glm::cross(b.position - a.position, c.position - a.position);
      a.normal += f;
      b.normal += f;
      c.normal += f;
    }
    for (ModelVertex& v : out.vertices) {
      const float l = glm::length(v.normal);
      // A vertex that no triangle uses, or whose faces cancel out, gets an upward normal.
      v.normal = l > 1e-12f ? v.normal / l : glm::vec3(0.f, 1.f, 0.f);
    }
  }
  if (p.material >= 0 && static_cast<size_t>(p.material) >= material_count)
    throw Bad{"a primitive names a material that is not there"};
  // A negative number is kept and means the primitive names no material.
  out.material = p.material;
  out.min = out.max = out.vertices[0].position;
  for (const ModelVertex& v : out.vertices) {
    out.min = glm::min(out.min, v.position);
    out.max = glm::max(out.max, v.position);
  }
  return out;
}

// Skips the glTF texture level: the result is a picture's index, which is also its index in the
// model's textures, as convert adds one for each picture in order. -1 means no texture, while a
// broken reference is an error.
int texture_image(const tinygltf::Model& m, int texture) {
  if (texture < 0) return -1;
  if (static_cast<size_t>(texture) >= m.textures.size())
    throw Bad{"a material names a missing texture"};
  const int source = m.textures[texture].source;
  if (source < 0 || static_cast<size_t>(source) >= m.images.size())
    throw Bad{"a texture without a picture"};
  return source;
}

float number(const std::vector<double>& v, size_t i, float fallback) {
  // The fallback covers a list that is too short as well as a value that is not finite.
  return i < v.size() && std::isfinite(v[i]) ? static_cast<float>(v[i]) : fallback;
}

ModelMaterial convert_material(const tinygltf::Model& m, const tinygltf::Material& in) {
  ModelMaterial out;
  out.name = in.name;
  const auto& pbr = in.pbrMetallicRoughness;
  // A colour factor the material leaves out reads as 1, so the base colour starts as opaque white.
  for (int c = 0; c < 4; ++c)
    out.base_color[c] = std::clamp(number(pbr.baseColorFactor, c, 1.f), 0.f, 1.f);
  out.metallic = std::clamp(static_cast<float>(pbr.metallicFactor), 0.f, 1.f);
  out.roughness = std::clamp(static_cast<float>(pbr.roughnessFactor), 0.f, 1.f);
  // Emission has no upper bound here, unlike the base colour; only negative values are cut off.
  for (int c = 0; c < 3; ++c) out.emissive[c] = std::max(number(in.emissiveFactor, c, 0.f), 0.f);
  out.normal_scale =
      std::isfinite(in.normalTexture.scale) ? static_cast<float>(in.normalTexture.scale) : 1.f;
  out.base_color_texture = texture_image(m, pbr.baseColorTexture.index);
  out.metallic_roughness_texture = texture_image(m, pbr.metallicRoughnessTexture.index);
  out.normal_texture = texture_image(m, in.normalTexture.index);
  out.emissive_texture = texture_image(m, in.emissiveTexture.index);
  out.blend = in.alphaMode == "BLEND";
  out.double_sided = in.doubleSided;
  return out;
}

void convert_nodes(const tinygltf::Model& m, Model& out) {
  if (m.nodes.size() > ModelLimits::kMaxNodes) throw Bad{"too many nodes"};
  // Sized up front because a node may list children that come later in the file, and their parent
  // is set before their own turn comes.
  out.nodes.resize(m.nodes.size());
  for (size_t i = 0; i < m.nodes.size(); ++i) {
    const tinygltf::Node& in = m.nodes[i];
    ModelNode& n = out.nodes[i];
    n.name = in.name;
    // A node gives either a full matrix or separate parts. The matrix is split into the same
    // translation, rotation and scale, so later code deals with one form only.
    if (in.matrix.size() == 16) {
      float f[16];
      for (int k = 0; k < 16; ++k) f[k] = static_cast<float>(in.matrix[k]);
      glm::vec3 skew;
      glm::vec4 perspective;
      if (!glm::decompose(mirror(glm::make_mat4(f)), n.scale, n.rotation, n.translation, skew,
                          perspective))
        throw Bad{"node '" + in.name + "': a matrix that is not a rotation, scale and move"};
    } else {
      if (in.translation.size() == 3)
        n.translation = mirror(glm::vec3(in.translation[0], in.translation[1], in.translation[2]));
      // glTF stores x, y, z, w and this constructor wants w first, hence index 3 in front.
      if (in.rotation.size() == 4)
        n.rotation = glm::normalize(mirror(
            glm::quat(static_cast<float>(in.rotation[3]), static_cast<float>(in.rotation[0]),
                      static_cast<float>(in.rotation[1]), static_cast<float>(in.rotation[2]))));
      // Scale is not mirrored: flipping x before and after scaling along the axes cancels out.
      if (in.scale.size() == 3) n.scale = glm::vec3(in.scale[0], in.scale[1], in.scale[2]);
    }
    // Catches doubles too large for a float as well as bad input, since the values have been
    // narrowed by now.
    if (!finite(glm::vec4(n.translation, 0.f)) || !finite(glm::vec4(n.scale, 0.f)) ||
        !finite(glm::vec4(n.rotation.x, n.rotation.y, n.rotation.z, n.rotation.w)))
      throw Bad{"node '" + in.name + "': not finite"};
    // -1 means none and passes, because the size is cast to int before comparing. Uses of these
    // fields must still test for 0 or above.
    if (in.mesh >= static_cast<int>(m.meshes.size())) throw Bad{"a node names a missing mesh"};
    if (in.skin >= static_cast<int>(m.skins.size())) throw Bad{"a node names a missing skin"};
    n.mesh = in.mesh;
    n.skin = in.skin;
    for (int c : in.children) {
      if (c < 0 || static_cast<size_t>(c) >= m.nodes.size()) throw Bad{"a missing child node"};
      // A second parent would make the tree ambiguous and put the node into the order twice. The
      // test also catches a child listed twice by the same parent.
      if (out.nodes[c].parent >= 0 || c == static_cast<int>(i))
        throw Bad{"node " + std::to_string(c) + " has two parents"};
      out.nodes[c].parent = static_cast<int>(i);
      n.children.push_back(c);
    }
  }
  // Parents first; a cycle leaves nodes unreached.
  std::vector<int> stack;
  // Starts from the roots. Nodes on a cycle all have parents, so nothing ever pushes them, and the
  // count below comes up short.
  for (size_t i = 0; i < out.nodes.size(); ++i)
    if (out.nodes[i].parent < 0) stack.push_back(static_cast<int>(i));
  while (!stack.empty()) {
    const int n = stack.back();
    stack.pop_back();
    // A node is added before its children are pushed, so walking order from the front meets each
    // parent before its children. Siblings come out last to first.
    out.order.push_back(n);
    for (int c : out.nodes[n].children) stack.push_back(c);
  }
  if (out.order.size() != out.nodes.size()) throw Bad{"the node tree has a cycle"};
}

void convert_skins(const tinygltf::Model& m, const Accessors& acc, Model& out) {
  for (const tinygltf::Skin& in : m.skins) {
    ModelSkin s;
    s.name = in.name;
    if (in.joints.empty() || in.joints.size() > ModelLimits::kMaxJoints)
      throw Bad{"skin '" + in.name + "': needs 1 to " + std::to_string(ModelLimits::kMaxJoints) +
                " joints"};
    for (int j : in.joints) {
      // Checked against the converted nodes, so convert_nodes has to run first.
      if (j < 0 || static_cast<size_t>(j) >= out.nodes.size()) throw Bad{"a skin joint is missing"};
      s.joints.push_back(j);
    }
    if (in.inverseBindMatrices >= 0) {
      s.inverse_bind = acc.matrices(in.inverseBindMatrices, "inverseBindMatrices");
      if (s.inverse_bind.size() != s.joints.size())
        throw Bad{"skin '" + in.name + "': one inverse bind matrix per joint needed"};
      // Mirrored like the vertices and nodes; a mix of the two spaces would bend skinned meshes
      // out of shape.
      for (glm::mat4& ib : s.inverse_bind) ib = mirror(ib);
    } else {
      // Without matrices each joint gets the identity, so inverse_bind always has one entry per
      // joint.
      s.inverse_bind.assign(s.joints.size(), glm::mat4(1.f));
    }
    out.skins.push_back(std::move(s));
  }
}

void convert_clips(const tinygltf::Model& m, const Accessors& acc, Model& out) {
  for (const tinygltf::Animation& in : m.animations) {
    ModelClip clip;
    clip.name = in.name;
    for (const tinygltf::AnimationChannel& ch : in.channels) {
      if (ch.target_path == "weights") continue;  // morph targets are not drawn
      ModelChannel c;
      if (ch.target_node < 0 || static_cast<size_t>(ch.target_node) >= out.nodes.size())
        throw Bad{"clip '" + in.name + "': a channel without its node"};
      // Node indices are the same as in the file, because convert_nodes keeps its order.
      c.node = ch.target_node;
      if (ch.target_path == "translation") {
        c.path = ModelPath::Translation;
      } else if (ch.target_path == "rotation") {
        c.path = ModelPath::Rotation;
      } else if (ch.target_path == "scale") {
        c.path = ModelPath::Scale;
      } else {
        throw Bad{"clip '" + in.name + "': unknown path '" + ch.target_path + "'"};
      }
      if (ch.sampler < 0 || static_cast<size_t>(ch.sampler) >= in.samplers.size())
        throw Bad{"clip '" + in.name + "': a channel without its sampler"};
      const tinygltf::AnimationSampler& s = in.samplers[ch.sampler];
      if (s.interpolation == "STEP") {
        c.interpolation = ModelInterpolation::Step;
      } else if (s.interpolation == "CUBICSPLINE") {
        c.interpolation = ModelInterpolation::CubicSpline;
      } else if (s.interpolation == "LINEAR" || s.interpolation.empty()) {
        c.interpolation = ModelInterpolation::Linear;
      } else {
        throw Bad{"clip '" + in.name + "': unknown interpolation '" + s.interpolation + "'"};
      }
      const auto times = acc.read(s.input, {TINYGLTF_TYPE_SCALAR}, "animation input");
      if (times.empty() || times.size() > ModelLimits::kMaxKeys)
        throw Bad{"clip '" + in.name + "': needs 1 to " + std::to_string(ModelLimits::kMaxKeys) +
                  " keys a channel"};
      for (size_t i = 0; i < times.size(); ++i) {
        // Equal neighbouring times are let through, so code that blends between two keys must be
        // ready for a gap of 0.
        if (times[i].x < 0.f || (i > 0 && times[i].x < times[i - 1].x))
          throw Bad{"clip '" + in.name + "': key times must not go back"};
        c.times.push_back(times[i].x);
      }
      c.values = acc.read(s.output, {TINYGLTF_TYPE_VEC3, TINYGLTF_TYPE_VEC4}, "animation output");
      // A cubic spline stores three values per key: the tangent in, the value and the tangent out.
      // Ten keys therefore need 30 values, against 10 for the other kinds.
      const size_t per_key = c.interpolation == ModelInterpolation::CubicSpline ? 3 : 1;
      if (c.values.size() != c.times.size() * per_key)
        throw Bad{"clip '" + in.name + "': one value a key needed"};
      for (glm::vec4& v : c.values) {
        if (c.path == ModelPath::Rotation) {
          // The loop also covers spline tangents, which mirror by the same sign changes as the
          // values. Scale keys are left alone, as in convert_nodes.
          const glm::quat q = mirror(glm::quat(v.w, v.x, v.y, v.z));
          v = {q.x, q.y, q.z, q.w};
        } else if (c.path == ModelPath::Translation) {
          v.x = -v.x;
        }
      }
      // The clip lasts as long as its longest channel. The times are sorted, so the last key is
      // the latest.
      clip.duration = std::max(clip.duration, c.times.back());
      clip.channels.push_back(std::move(c));
    }
    // Added even if every channel was skipped, so clip indices match the file.
    out.clips.push_back(std::move(clip));
  }
}

// Keeps pictures as they are in the file; only their size is read now.
bool keep_encoded(tinygltf::Image* image, const int index, std::string* err, std::string*, int, int,
                  const unsigned char* bytes, int size, void*) {
  PictureInfo info;
  std::string why;
  if (!bytes || size <= 0 ||
      !read_picture_info({reinterpret_cast<const char*>(bytes), static_cast<size_t>(size)}, info,
                         why)) {
    *err += "picture " + std::to_string(index) + " is not a PNG or JPEG file";
    return false;
  }
  const int w = info.width, h = info.height, channels = info.channels;
  // Checked from the header alone, so a picture with huge sides is turned down before its pixels
  // are ever unpacked.
  if (w <= 0 || h <= 0 || w > ModelLimits::kMaxTextureSide || h > ModelLimits::kMaxTextureSide) {
    *err += "picture " + std::to_string(index) + " is larger than " +
            std::to_string(ModelLimits::kMaxTextureSide) + " pixels a side";
    return false;
  }
  image->width = w;
  image->height = h;
  image->component = channels;
  image->bits = 8;
  image->pixel_type = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
  // These are still PNG or JPEG bytes, not pixels, whatever the fields above suggest.
  // decode_model_texture unpacks them when asked.
  image->image.assign(bytes, bytes + size);
  image->as_is = true;
  return true;
}

// A model file stands alone: nothing outside it is read.
bool no_file(const std::string&, void*) {
  return false;
}
std::string same_path(const std::string& path, void*) {
  return path;
}
bool refuse_read(std::vector<unsigned char>*, std::string* err, const std::string& path, void*) {
  // Filling in err matters: read_model puts this text in the message its caller gets.
  if (err) *err += "refers to the outside file '" + path + "'; a model file must hold everything";
  return false;
}
bool refuse_write(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
  if (err) *err += "writing is not allowed";
  return false;
}

void convert(const tinygltf::Model& m, Model& out) {
  const Accessors acc(m);
  for (const tinygltf::Image& img : m.images) {
    // No bytes means the picture was only named by a link, which is put in the message.
    if (img.image.empty())
      throw Bad{"picture '" + img.name + "' is not inside the file (" + img.uri + ")"};
    ModelTexture t;
    t.name = img.name;
    t.mime_type = img.mimeType;
    t.encoded = img.image;
    t.size = {img.width, img.height};
    out.textures.push_back(std::move(t));
  }
  for (const tinygltf::Material& mat : m.materials)
    out.materials.push_back(convert_material(m, mat));
  for (const tinygltf::Mesh& mesh : m.meshes) {
    ModelMesh mm;
    mm.name = mesh.name;
    for (const tinygltf::Primitive& p : mesh.primitives) {
      // Points and lines are not drawn; strips and fans are not written by the exporters used.
      if (p.mode != -1 && p.mode != TINYGLTF_MODE_TRIANGLES) continue;
      // Skipped primitives leave no gap, so positions in this list can differ from those in the
      // file.
      mm.primitives.push_back(convert_primitive(acc, p, out.materials.size()));
    }
    // A mesh left without primitives is still added, because nodes refer to meshes by index.
    out.meshes.push_back(std::move(mm));
  }
  convert_nodes(m, out);
  convert_skins(m, acc, out);
  // Only possible once meshes, skins and nodes are all converted. Slots with weight 0 are passed
  // over, since their joint number has no effect.
  for (const ModelNode& n : out.nodes)
    if (n.skin >= 0 && n.mesh >= 0)
      for (const ModelPrimitive& p : out.meshes[n.mesh].primitives)
        for (const ModelVertex& v : p.vertices)
          for (int c = 0; c < 4; ++c)
            if (v.weights[c] > 0.f && v.joints[c] >= out.skins[n.skin].joints.size())
              throw Bad{"mesh '" + out.meshes[n.mesh].name + "' names a joint its skin lacks"};
  convert_clips(m, acc, out);
  bool any = false;
  for (const ModelMesh& mesh : out.meshes)
    for (const ModelPrimitive& p : mesh.primitives) {
      // The first primitive sets the box and the others widen it. Starting from the default box
      // could wrongly take in a point no mesh reaches. A model without primitives keeps that
      // default.
      out.min = any ? glm::min(out.min, p.min) : p.min;
      out.max = any ? glm::max(out.max, p.max) : p.max;
      any = true;
    }
}

}  // namespace

int Model::find_node(std::string_view node_name) const {
  // With several nodes of the same name the first in file order wins; -1 means there is none.
  for (size_t i = 0; i < nodes.size(); ++i)
    if (nodes[i].name == node_name) return static_cast<int>(i);
  return -1;
}

int Model::find_clip(std::string_view clip_name) const {
  for (size_t i = 0; i < clips.size(); ++i)
    if (clips[i].name == clip_name) return static_cast<int>(i);
  return -1;
}

std::shared_ptr<const Model> read_model(const std::filesystem::path& file, const std::string& label,
                                        std::string& error) {
  // Reads and converts without the cache. On failure it returns null and sets error; on success
  // error is left as it was.
  std::error_code ec;
  const auto bytes = std::filesystem::file_size(file, ec);
  if (ec) {
    error = label + ": missing";
    return nullptr;
  }
  // Checked before the buffer is allocated, so the limit also bounds the memory taken here.
  if (bytes > ModelLimits::kMaxFileBytes) {
    error = label + ": larger than " + std::to_string(ModelLimits::kMaxFileBytes >> 20) + " MiB";
    return nullptr;
  }
  std::vector<unsigned char> data(bytes);
  std::ifstream in(file, std::ios::binary);
  if (!in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(bytes))) {
    error = label + ": cannot be read";
    return nullptr;
  }
  tinygltf::TinyGLTF loader;
  // Both hooks have to be in place before loading, as tinygltf calls them while it parses.
  loader.SetImageLoader(keep_encoded, nullptr);
  loader.SetFsCallbacks({no_file, same_path, refuse_read, refuse_write, nullptr});
  tinygltf::Model gltf;
  std::string err, warn;
  bool ok = false;
  try {
    ok = loader.LoadBinaryFromMemory(&gltf, &err, &warn, data.data(),
                                     static_cast<unsigned int>(data.size()), "");
  } catch (const std::exception& e) {
    err = e.what();
  }
  if (!ok) {
    while (!err.empty() && (err.back() == '\n' || err.back() == ' ')) err.pop_back();
    error = label + ": not a readable glTF binary file" + (err.empty() ? "" : " (" + err + ")");
    return nullptr;
  }
  auto model = std::make_shared<Model>();
  model->name = label;
  try {
    // May throw with the model half filled; the catch blocks return null, so nobody gets to see
    // it.
    convert(gltf, *model);
  } catch (const Bad& b) {
    error = label + ": " + b.what;
    return nullptr;
  } catch (const std::exception& e) {
    error = label + ": " + e.what();
    return nullptr;
  }
  return model;
}

bool is_model_name(std::string_view mesh) {
  // More than 4 characters, so a bare ".glb" is no name. The ending must be in lower case.
  return mesh.size() > 4 && mesh.substr(mesh.size() - 4) == ".glb";
}

std::shared_ptr<const Model> load_model(const std::filesystem::path& content_dir,
                                        const std::string& name, std::string& error) {
  if (!is_safe_content_name(name) || !is_model_name(name)) {
    error = name + ": not a model name (a .glb file under the content folder)";
    return nullptr;
  }
  struct Entry {
    std::filesystem::file_time_type time;
    uintmax_t size = 0;
    std::shared_ptr<const Model> model;
    std::string error;
  };
  // Shared by all callers for as long as the program runs. Entries are keyed by the resolved path
  // and keep failures too, so a broken file is not parsed again until it changes.
  static std::mutex mutex;
  static std::map<std::string, Entry> cache;
  const auto resolved = resolve_content_file(content_dir, "", name, "");
  if (!resolved) {
    error = name + ": outside the content folder";
    return nullptr;
  }
  const std::filesystem::path& file = *resolved;
  std::error_code ec;
  // Taken before the file is read. If it changes in between, the entry carries the old stamp and
  // the next call reads it again.
  const auto time = std::filesystem::last_write_time(file, ec);
  const uintmax_t size = ec ? 0 : std::filesystem::file_size(file, ec);
  // Held through the read as well, so two threads asking for the same model parse it once.
  // Requests for other models wait meanwhile.
  std::lock_guard lock(mutex);
  Entry& e = cache[file.string()];
  if (e.model || !e.error.empty()) {
    // A file whose time or size could not be read never matches, so a missing one is tried again
    // on each call.
    if (!ec && e.time == time && e.size == size) {
      error = e.error;
      return e.model;
    }
  }
  // Drops only the cache's hold on the old model; those still using it keep it alive through their
  // own pointers.
  e = {};
  e.time = time;
  e.size = size;
  e.model = read_model(file, name, e.error);
  error = e.error;
  return e.model;
}

bool decode_model_texture(const ModelTexture& texture, std::vector<unsigned char>& rgba,
                          glm::ivec2& size, std::string& error) {
  // Empty data is refused here with its own message, before the decoder is called.
  if (texture.encoded.empty() || texture.encoded.size() > std::numeric_limits<int>::max()) {
    error = "no picture data";
    return false;
  }
  DecodedPicture picture;
  if (!decode_picture_bytes(
          {reinterpret_cast<const char*>(texture.encoded.data()), texture.encoded.size()},
          ModelLimits::kMaxTextureSide, picture, error))
    return false;
  // Set only after decoding succeeded, so a failure leaves the caller's size and pixels untouched.
  size = {picture.width, picture.height};
  rgba = std::move(picture.rgba);
  return true;
}

}  // namespace zx
