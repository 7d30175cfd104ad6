// What the desktop drawers build on the CPU: primitive meshes, mesh files and text layout.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "platform/render/desktop/gl_model.h"
#include "platform/render/desktop/mesh_data.h"
#include "platform/ui/desktop/ui_renderer.h"

namespace zx {
namespace {

namespace fs = std::filesystem;

// A model's tangents run along the picture's u on the surface, square to the normal, and
// their sign says which way the picture's up lies (glTF counts v downwards), mirrored
// pictures included; texture points that give no direction give no tangent.
TEST(DesktopMeshes, TangentsFollowThePictureOnTheSurface) {
  // The picture's up direction is cross(normal, tangent) * side. In the first case z cross x is +y
  // with side 1, so up is +y; in the third the tangent is the same but v grows along +y, so side
  // -1 turns up to -y.
  struct Case {
    const char* name;
    glm::vec2 uv[3];  // at (0,0,0), (1,0,0), (0,1,0), normals +z
    glm::vec3 tangent;
    float side;
  };
  const Case cases[] = {
      {"u along x, v down along -y", {{0, 1}, {1, 1}, {0, 0}}, {1, 0, 0}, 1.f},
      {"mirrored across", {{1, 1}, {0, 1}, {1, 0}}, {-1, 0, 0}, -1.f},
      {"v up along +y", {{0, 0}, {1, 0}, {0, 1}}, {1, 0, 0}, -1.f},
      {"turned a quarter", {{0, 0}, {0, 1}, {1, 0}}, {0, 1, 0}, 1.f},
      {"one texture point", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}}, {0, 0, 0}, 0.f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModelPrimitive p;
    const glm::vec3 at[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    for (int i = 0; i < 3; ++i) {
      ModelVertex v;
      v.position = at[i];
      v.normal = {0, 0, 1};
      v.uv = c.uv[i];
      p.vertices.push_back(v);
    }
    p.indices = {0, 1, 2};
    const std::vector<glm::vec4> t = compute_tangents(p);
    ASSERT_EQ(t.size(), 3u);
    // A single flat triangle gives all three corners the same tangent, so each is compared with
    // the same expected value.
    for (const glm::vec4& v : t) {
      EXPECT_LT(glm::length(glm::vec3(v) - c.tangent), 1e-5f);
      // Compared exactly, since w is a sign or zero and not a measured value.
      EXPECT_EQ(v.w, c.side);
    }
  }
}

// Every triangle of a closed primitive faces away from its centre, so that back-face culling
// removes the far side and never the near one; its extents are the asked size.
TEST(DesktopMeshes, PrimitivesFaceOutwardAndFillTheirSize) {
  struct Case {
    const char* name;
    MeshData mesh;
    glm::vec3 size;
  };
  // A capsule is round, so it takes the larger of the two widths: 0.8 and 0.6 give 0.8 both ways.
  // Its height cannot be less than its diameter, so asking for 0.4 with a width of 1 gives a ball
  // of size 1.
  const Case cases[] = {
      {"box", make_box(), glm::vec3(1.f)},
      {"sphere", make_sphere(), glm::vec3(1.f)},
      {"cylinder", make_cylinder(), glm::vec3(1.f)},
      {"capsule", make_capsule({0.8f, 2.f, 0.6f}), {0.8f, 2.f, 0.8f}},
      {"short capsule", make_capsule({1.f, 0.4f, 1.f}), glm::vec3(1.f)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.mesh.indices.empty());
    ASSERT_EQ(c.mesh.indices.size() % 3, 0u);
    EXPECT_LT(glm::length(c.mesh.max() - c.mesh.min() - c.size), 1e-4f);
    EXPECT_LT(glm::length(c.mesh.max() + c.mesh.min()), 1e-4f) << "centred on the origin";
    int inward = 0, degenerate = 0;
    for (size_t i = 0; i < c.mesh.indices.size(); i += 3) {
      ASSERT_LT(c.mesh.indices[i + 2], c.mesh.vertices.size());
      const auto& a = c.mesh.vertices[c.mesh.indices[i]];
      const auto& b = c.mesh.vertices[c.mesh.indices[i + 1]];
      const auto& d = c.mesh.vertices[c.mesh.indices[i + 2]];
      // The cross product of two edges points to the side from which the corners run
      // counterclockwise; its length is near zero when corners coincide.
      const glm::vec3 n = glm::cross(b.position - a.position, d.position - a.position);
      if (glm::length(n) < 1e-9f) {
        ++degenerate;  // the pole rows of round shapes
        continue;
      }
      const glm::vec3 centre = (a.position + b.position + d.position) / 3.f;
      // These shapes bulge outwards around the origin, so the direction from the origin to a
      // triangle's centre serves as the outward direction.
      if (glm::dot(n, centre) <= 0.f) ++inward;
      EXPECT_GT(glm::dot(glm::normalize(n), a.normal), 0.f) << "normals agree with the winding";
    }
    EXPECT_EQ(inward, 0);
    // indices / 6 is half the number of triangles, so the skipped ones must stay a minority;
    // otherwise the checks above would prove little.
    EXPECT_LT(degenerate, static_cast<int>(c.mesh.indices.size() / 6));
  }
  // Tested apart from the others because a flat sheet has no inside; its normal is compared with
  // the up axis instead.
  const MeshData plane = make_plane();
  for (size_t i = 0; i < plane.indices.size(); i += 3) {
    const auto& v = plane.vertices;
    const glm::vec3 n = glm::cross(v[plane.indices[i + 1]].position - v[plane.indices[i]].position,
                                   v[plane.indices[i + 2]].position - v[plane.indices[i]].position);
    EXPECT_GT(n.y, 0.f) << "the plane faces up";
  }
}

class ObjFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X characters, so it needs a string that can be
    // changed, and afterwards the string holds the real path.
    std::string pattern = (fs::path(::testing::TempDir()) / "obj_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path write(const std::string& text) {
    const fs::path f = dir_ / ("m" + std::to_string(++n_) + ".obj");
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // load_obj opens the file.
    std::ofstream(f) << text;
    return f;
  }
  fs::path dir_;
  int n_ = 0;
};

TEST_F(ObjFiles, ReadsPolygonsAsFansWithTheirAttributes) {
  MeshData m;
  std::string error;
  // The corners show each way of writing one: all three numbers, no texture point as in 3//1, and
  // a negative number that counts back from the end.
  ASSERT_TRUE(load_obj(write("# a quad\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0.5 0.25\n"
                             "vn 0 0 1\ng any\nf 1/1/1 2/1/1 3//1 -1/1/1\n"),
                       m, error))
      << error;
  // Four corners make a fan of two triangles, (0, 1, 2) and (0, 2, 3), so six indices; the last
  // one is the fourth corner.
  ASSERT_EQ(m.indices.size(), 6u);
  EXPECT_EQ(m.vertices[m.indices[5]].position, glm::vec3(0, 1, 0)) << "-1 is the last vertex";
  EXPECT_EQ(m.vertices[0].uv, glm::vec2(0.5f, 0.25f));
  EXPECT_EQ(m.vertices[2].normal, glm::vec3(0, 0, 1));
}

TEST_F(ObjFiles, RefusesBrokenFilesWithTheLine) {
  struct Case {
    const char* text;
    const char* error;
  };
  // Corner numbers start at 1, which makes 0 as wrong as a number past the end. A texture number
  // is checked too, and nan is refused even though it can be read as a float. A file without faces
  // has no line to blame, so only the text is expected.
  const Case cases[] = {
      {"v 0 0 0\nv 1 0 0\nf 1 2 3\n", ":3: face corner '3'"},
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 0\n", ":4: face corner '0'"},
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1/9 2 3\n", ":4: face corner '1/9'"},
      {"v 0 zero 0\n", ":1: a vertex needs three numbers"},
      {"v 0 0 nan\n", ":1: a vertex needs three numbers"},
      {"v 0 0 0\nv 1 0 0\nf 1 2\n", ":3: a face needs three corners"},
      {"v 0 0 0\n", "no faces"},
  };
  for (const auto& c : cases) {
    MeshData m;
    std::string error;
    EXPECT_FALSE(load_obj(write(c.text), m, error)) << c.text;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " -> " << error;
  }
  MeshData m;
  std::string error;
  EXPECT_FALSE(load_obj(dir_ / "missing.obj", m, error));
}

// The font is loaded once and shared by the tests of the suite, which only read from it.
class Fonts : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    // release() hands the atlas over to the static pointer, so TearDownTestSuite has to delete it.
    font_ = FontAtlas::load(fs::path(ZORVEX_SOURCE_CONTENT) / "fonts" / "DejaVuSans.ttf", error)
                .release();
    ASSERT_NE(font_, nullptr) << error;
  }
  static void TearDownTestSuite() { delete font_; }
  static FontAtlas* font_;
};
FontAtlas* Fonts::font_ = nullptr;

TEST_F(Fonts, WrapsBetweenWordsWithinTheWidth) {
  // Stops here if the set-up left no font, as everything below uses the pointer.
  ASSERT_NE(font_, nullptr);
  const float size = 30.f;
  const std::u32string text = U"We show ads to keep the game free for everyone";
  // One pixel of slack keeps rounding from pushing out "keep", while the next word still does not
  // fit.
  const float width = font_->width(U"We show ads to keep", size) + 1.f;
  const auto lines = font_->wrap(text, size, width);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], U"We show ads to keep");
  std::u32string joined;
  // Joins the lines again with single spaces, so a lost, doubled or reordered word would show.
  for (const auto& l : lines) {
    EXPECT_LE(font_->width(l, size), width) << "each line fits";
    joined += (joined.empty() ? U"" : U" ") + l;
  }
  EXPECT_EQ(joined, text) << "no word lost";

  // The width is far too large to force a wrap, so only the line break in the text can split it.
  EXPECT_EQ(font_->wrap(U"one\ntwo", size, 1e6f), (std::vector<std::u32string>{U"one", U"two"}));
  // A word wider than the box stays whole on its own line, so the result may exceed the width in
  // this case.
  EXPECT_EQ(font_->wrap(U"unbreakable", size, 5.f), (std::vector<std::u32string>{U"unbreakable"}));
  // Empty text still gives one line, so the list is not empty.
  EXPECT_EQ(font_->wrap(U"", size, 100.f), (std::vector<std::u32string>{U""}));
  // Widths scale with the size and grow with the text.
  EXPECT_NEAR(font_->width(U"Yes", 60.f), 2.f * font_->width(U"Yes", 30.f), 1e-3f);
  EXPECT_GT(font_->width(U"WWW", size), font_->width(U"iii", size));
  EXPECT_GT(font_->line_height(size), font_->ascent(size));
}

TEST(Utf8, DecodesAndReplacesBrokenSequences) {
  EXPECT_EQ(decode_utf8("Zorvex"), U"Zorvex");
  // Covers sequences of two, three and four bytes next to plain letters.
  EXPECT_EQ(decode_utf8("caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"), U"café € 😀");
  EXPECT_EQ(decode_utf8("a\xc3"), U"a\uFFFD") << "cut short at the end";
  // Only the broken lead byte is replaced. The bracket is read again as a character of its own, so
  // a bad sequence does not swallow good text after it.
  EXPECT_EQ(decode_utf8("\xc3(x"), U"\uFFFD(x") << "a bad continuation byte";
  EXPECT_EQ(decode_utf8("\xff"), U"\uFFFD");
}

}  // namespace
}  // namespace zx
