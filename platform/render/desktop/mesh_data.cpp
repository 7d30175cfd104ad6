/*
 * Builds triangle meshes on the CPU, from formulas for the basic shapes or from the text of an OBJ
 * file. Round shapes are profile rows swept around the y axis, closed with flat discs where
 * needed; box and plane are put together from quads. The add_ helpers append to a MeshData and
 * offset their indices by the vertices already there, so parts can follow one another. The OBJ
 * loader fills a mesh of its own and hands it over only once the whole file has passed.
 */
#include "platform/render/desktop/mesh_data.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

namespace zx {

namespace {

constexpr float kPi = 3.14159265358979f;

// Adds a quad a-b-c-d (counter-clockwise seen from its front).
void add_quad(MeshData& m, const MeshVertex& a, const MeshVertex& b, const MeshVertex& c,
              const MeshVertex& d) {
  const auto base = static_cast<uint32_t>(m.vertices.size());
  m.vertices.insert(m.vertices.end(), {a, b, c, d});
  m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// A ring-by-ring surface of revolution around y: `profile` gives (radius, y, normal) per row,
// bottom to top.
struct Row {
  float radius;
  float y;
  glm::vec2 normal;  // (outward, up)
};
// Needs at least two rows, as v divides by the row count less one. Each ring has slices + 1
// vertices: the last sits on the first but carries u = 1, so the texture does not run backwards
// across the seam.
void add_revolution(MeshData& m, const std::vector<Row>& rows, int slices) {
  const auto base = static_cast<uint32_t>(m.vertices.size());
  for (size_t r = 0; r < rows.size(); ++r) {
    for (int s = 0; s <= slices; ++s) {
      const float a = 2.f * kPi * static_cast<float>(s) / static_cast<float>(slices);
      const glm::vec3 out{std::cos(a), 0.f, std::sin(a)};
      MeshVertex v;
      v.position = out * rows[r].radius + glm::vec3(0.f, rows[r].y, 0.f);
      v.normal = glm::normalize(out * rows[r].normal.x + glm::vec3(0.f, rows[r].normal.y, 0.f));
      v.uv = {static_cast<float>(s) / static_cast<float>(slices),
              static_cast<float>(r) / static_cast<float>(rows.size() - 1)};
      m.vertices.push_back(v);
    }
  }
  const auto stride = static_cast<uint32_t>(slices + 1);
  for (uint32_t r = 0; r + 1 < rows.size(); ++r) {
    for (uint32_t s = 0; s < static_cast<uint32_t>(slices); ++s) {
      // With base 0, 24 slices, r = 1 and s = 2, the stride is 25 and a = 27, b = 28 lie on the
      // lower ring, c = 52, d = 53 on the one above.
      const uint32_t a = base + r * stride + s, b = a + 1, c = a + stride, d = c + 1;
      // Angle grows from +x towards +z, so seen from outside the ring runs clockwise:
      // the quad a, c, d, b winds counter-clockwise.
      m.indices.insert(m.indices.end(), {a, c, d, a, d, b});
    }
  }
}

// The rim gets its own vertices with the flat normal, so a disc meets a side wall in a hard edge
// instead of blended shading.
void add_disc(MeshData& m, float y, float radius, bool up, int slices) {
  const auto centre = static_cast<uint32_t>(m.vertices.size());
  const glm::vec3 n{0.f, up ? 1.f : -1.f, 0.f};
  m.vertices.push_back({{0.f, y, 0.f}, n, {0.5f, 0.5f}});
  for (int s = 0; s <= slices; ++s) {
    const float a = 2.f * kPi * static_cast<float>(s) / static_cast<float>(slices);
    m.vertices.push_back({{std::cos(a) * radius, y, std::sin(a) * radius},
                          n,
                          {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)}});
  }
  for (uint32_t s = 0; s < static_cast<uint32_t>(slices); ++s) {
    const uint32_t a = centre + 1 + s, b = a + 1;
    // Rising angle runs clockwise seen from above, so the upward disc swaps a and b to wind
    // counter-clockwise from its front.
    if (up)
      m.indices.insert(m.indices.end(), {centre, b, a});
    else
      m.indices.insert(m.indices.end(), {centre, a, b});
  }
}

}  // namespace

// Starts from the first vertex rather than from zero, so the bounds of a mesh away from the origin
// do not stretch to include it. An empty mesh gives zero.
glm::vec3 MeshData::min() const {
  glm::vec3 r{0.f};
  for (size_t i = 0; i < vertices.size(); ++i)
    r = i ? glm::min(r, vertices[i].position) : vertices[i].position;
  return r;
}

glm::vec3 MeshData::max() const {
  glm::vec3 r{0.f};
  for (size_t i = 0; i < vertices.size(); ++i)
    r = i ? glm::max(r, vertices[i].position) : vertices[i].position;
  return r;
}

MeshData make_box() {
  MeshData m;
  // Each face: its normal and two in-plane axes u, v with cross(u, v) == normal.
  const glm::vec3 normals[6] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
  for (const auto& n : normals) {
    // Up and down faces need their own u, because crossing the y axis with a normal along y gives
    // zero, which cannot be normalized. For n = (0, -1, 0), u is (-1, 0, 0) and v is (0, 0, -1).
    const glm::vec3 u = std::abs(n.y) > 0.5f ? glm::vec3(n.y, 0, 0)
                                             : glm::normalize(glm::cross(glm::vec3(0, 1, 0), n));
    const glm::vec3 v = glm::cross(n, u);
    const glm::vec3 c = n * 0.5f;
    const glm::vec3 hu = u * 0.5f, hv = v * 0.5f;
    add_quad(m, {c - hu - hv, n, {0, 0}}, {c + hu - hv, n, {1, 0}}, {c + hu + hv, n, {1, 1}},
             {c - hu + hv, n, {0, 1}});
  }
  return m;
}

MeshData make_sphere(int slices, int stacks) {
  std::vector<Row> rows;
  for (int i = 0; i <= stacks; ++i) {
    // Latitude runs from -90 to 90 degrees, so the rows rise as add_revolution expects. With 16
    // stacks, row 8 is the equator with radius 0.5.
    const float phi = -kPi / 2.f + kPi * static_cast<float>(i) / static_cast<float>(stacks);
    rows.push_back({0.5f * std::cos(phi), 0.5f * std::sin(phi), {std::cos(phi), std::sin(phi)}});
  }
  MeshData m;
  add_revolution(m, rows, slices);
  return m;
}

MeshData make_cylinder(int slices) {
  MeshData m;
  add_revolution(m, {{0.5f, -0.5f, {1.f, 0.f}}, {0.5f, 0.5f, {1.f, 0.f}}}, slices);
  add_disc(m, 0.5f, 0.5f, true, slices);
  add_disc(m, -0.5f, 0.5f, false, slices);
  return m;
}

MeshData make_plane() {
  MeshData m;
  const glm::vec3 n{0, 1, 0};
  // The corners go round by way of +z, the order that makes cross(b - a, c - a) point up.
  add_quad(m, {{-0.5f, 0, -0.5f}, n, {0, 0}}, {{-0.5f, 0, 0.5f}, n, {0, 1}},
           {{0.5f, 0, 0.5f}, n, {1, 1}}, {{0.5f, 0, -0.5f}, n, {1, 0}});
  return m;
}

MeshData make_capsule(const glm::vec3& size, int slices, int stacks) {
  const float radius = 0.5f * std::max(size.x, size.z);
  // The height gives way to the radius: size (1, 2, 0.6) has radius 0.5, half 1 and straight 0.5,
  // while (1, 0.4, 1) has half 0.5 and straight 0, a sphere.
  const float half = std::max(0.5f * size.y, radius);
  const float straight = half - radius;  // half the straight part
  std::vector<Row> rows;
  for (int i = 0; i <= stacks; ++i) {  // bottom cap
    const float phi = -kPi / 2.f + kPi / 2.f * static_cast<float>(i) / static_cast<float>(stacks);
    rows.push_back({radius * std::cos(phi),
                    -straight + radius * std::sin(phi),
                    {std::cos(phi), std::sin(phi)}});
  }
  // The row at phi = 0 is repeated, now at +straight instead of -straight, so the band between the
  // two becomes the straight wall.
  for (int i = 0; i <= stacks; ++i) {  // top cap
    const float phi = kPi / 2.f * static_cast<float>(i) / static_cast<float>(stacks);
    rows.push_back({radius * std::cos(phi),
                    straight + radius * std::sin(phi),
                    {std::cos(phi), std::sin(phi)}});
  }
  MeshData m;
  add_revolution(m, rows, slices);
  return m;
}

namespace {

bool parse_floats(std::istringstream& in, float* out, int n) {
  for (int i = 0; i < n; ++i) {
    std::string w;
    if (!(in >> w)) return false;
    auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), out[i]);
    // The whole word must be a number, so "1.5x" fails. from_chars accepts "inf" and "nan", hence
    // the separate finite check.
    if (ec != std::errc() || p != w.data() + w.size() || !std::isfinite(out[i])) return false;
  }
  return true;
}

// "7", "7/2", "7//3", "7/2/3"; negative indices count from the end. 0 means absent.
bool parse_index(std::string_view s, size_t count, long& out) {
  if (s.empty()) {
    out = 0;
    return true;
  }
  long v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size() || v == 0) return false;
  // With count 8, -1 becomes 8 and -8 becomes 1, while -9 becomes 0 and fails the range check.
  if (v < 0) v += static_cast<long>(count) + 1;
  if (v < 1 || v > static_cast<long>(count)) return false;
  out = v;
  return true;
}

}  // namespace

bool load_obj(const std::filesystem::path& file, MeshData& out, std::string& error) {
  constexpr std::uintmax_t kMaxBytes = 64u << 20;
  constexpr size_t kMaxVertices = 1u << 22;
  std::error_code ec;
  const auto bytes = std::filesystem::file_size(file, ec);
  if (ec || bytes > kMaxBytes) {
    error = file.string() + ": missing or larger than 64 MiB";
    return false;
  }
  std::ifstream in(file);
  if (!in) {
    error = file.string() + ": cannot be read";
    return false;
  }
  std::vector<glm::vec3> positions, normals;
  std::vector<glm::vec2> uvs;
  MeshData m;
  std::string line;
  int number = 0;
  auto fail = [&](const std::string& what) {
    error = file.string() + ":" + std::to_string(number) + ": " + what;
    return false;
  };
  while (std::getline(in, line)) {
    ++number;
    std::istringstream words(line);
    std::string kind;
    if (!(words >> kind) || kind[0] == '#') continue;
    float f[3] = {};
    if (kind == "v") {
      if (!parse_floats(words, f, 3)) return fail("a vertex needs three numbers");
      positions.push_back({f[0], f[1], f[2]});
    } else if (kind == "vn") {
      if (!parse_floats(words, f, 3)) return fail("a normal needs three numbers");
      normals.push_back({f[0], f[1], f[2]});
    } else if (kind == "vt") {
      if (!parse_floats(words, f, 2)) return fail("a texture point needs two numbers");
      uvs.push_back({f[0], f[1]});
    } else if (kind == "f") {
      std::vector<uint32_t> corners;
      std::string w;
      while (words >> w) {
        const size_t s1 = w.find('/');
        const size_t s2 = s1 == std::string::npos ? std::string::npos : w.find('/', s1 + 1);
        const std::string_view sv(w);
        long vi = 0, ti = 0, ni = 0;
        // The counts are those read so far, so a face can only name points from earlier lines. In
        // "7//3" the slashes are at 1 and 2, the middle part is empty and ti stays 0; only the
        // position is required.
        if (!parse_index(sv.substr(0, s1), positions.size(), vi) || vi == 0 ||
            (s1 != std::string::npos &&
             !parse_index(
                 sv.substr(s1 + 1, s2 == std::string::npos ? std::string::npos : s2 - s1 - 1),
                 uvs.size(), ti)) ||
            (s2 != std::string::npos && !parse_index(sv.substr(s2 + 1), normals.size(), ni)))
          return fail("face corner '" + w + "' names no such vertex");
        MeshVertex v;
        v.position = positions[vi - 1];
        if (ti) v.uv = uvs[ti - 1];
        if (ni) v.normal = normals[ni - 1];
        // Each corner becomes a vertex of its own, even where faces share a point, since the file
        // indexes position, uv and normal separately and MeshData has one index for all three.
        corners.push_back(static_cast<uint32_t>(m.vertices.size()));
        m.vertices.push_back(v);
        if (m.vertices.size() > kMaxVertices) return fail("too many vertices");
      }
      if (corners.size() < 3) return fail("a face needs three corners");
      // Five corners 0 to 4 give triangles 0-1-2, 0-2-3 and 0-3-4, keeping the file's winding.
      for (size_t i = 1; i + 1 < corners.size(); ++i)
        m.indices.insert(m.indices.end(), {corners[0], corners[i], corners[i + 1]});
    }
  }
  if (m.indices.empty()) {
    error = file.string() + ": no faces";
    return false;
  }
  out = std::move(m);
  return true;
}

}  // namespace zx
