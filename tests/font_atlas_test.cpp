// Fonts are decoded by FreeType into the text atlas; a damaged font file is a content error
// of the loader and of the content check, never a crash.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/scene/content_check.h"
#include "platform/ui/font_atlas.h"

namespace zx {
namespace {

namespace fs = std::filesystem;

// Makes broken copies of a real font and checks that loading, decoding and the content check each
// report them, while the whole font loads with usable glyphs and metrics. Small readers of the
// font's table directory tell the damage functions where to cut or overwrite. The fixture holds
// the font's bytes in memory and gives each test a temporary content folder, so the damage is done
// to copies and the source font stays as it is.
std::string real_font() {
  std::ifstream in(fs::path(ZORVEX_SOURCE_CONTENT) / "fonts" / "DejaVuSans.ttf", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint32_t be32(const std::string& s, size_t at) {
  uint32_t v = 0;
  // Font files store the high byte first. Without the cast a byte of 0x80 or more could be
  // negative as a char, and its sign bits would overwrite the bytes already read.
  for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(s[at + i]);
  return v;
}

size_t table_count(const std::string& font) {
  return (static_cast<unsigned char>(font[4]) << 8) | static_cast<unsigned char>(font[5]);
}

// Offset and length of one table, from the font's table directory.
std::pair<size_t, size_t> table(const std::string& font, const std::string& tag) {
  const size_t count = table_count(font);
  for (size_t i = 0; i < count; ++i) {
    // The directory follows a 12 byte header with 16 bytes per table: the tag first, the offset at
    // 8 and the length at 12. Entry 1 thus starts at byte 28.
    const size_t entry = 12 + 16 * i;
    if (font.compare(entry, 4, tag) == 0) return {be32(font, entry + 8), be32(font, entry + 12)};
  }
  return {0, 0};
}

struct Damage {
  const char* name;
  std::function<void(std::string&)> apply;
};

const std::vector<Damage>& damages() {
  static const std::vector<Damage> all = {
      {"empty", [](std::string& f) { f.clear(); }},
      {"cut inside the header", [](std::string& f) { f.resize(6); }},
      {"cut after the table directory", [](std::string& f) { f.resize(12 + 16 * table_count(f)); }},
      {"cut in half", [](std::string& f) { f.resize(f.size() / 2); }},
      {"cut inside the glyphs",
       [](std::string& f) {
         const auto [at, length] = table(f, "glyf");
         // Keeps an eighth of the glyph table and drops the rest of the file, including any table
         // stored behind it. The directory still describes the full lengths.
         f.resize(at + length / 8);
       }},
      {"glyphs overwritten",
       [](std::string& f) {
         const auto [at, length] = table(f, "glyf");
         // Size and directory stay intact, so only the glyph data itself can give this damage
         // away.
         for (size_t i = at; i < at + length; ++i) f[i] = static_cast<char>(0xFF);
       }},
      {"no units per em",
       [](std::string& f) {
         const auto [at, length] = table(f, "head");
         f[at + 18] = f[at + 19] = 0;
       }},
      {"table directory points past the end",
       [](std::string& f) {
         // Changes the highest byte of each table's offset, which puts every table at 0x7F000000
         // or beyond, about two billion bytes in.
         for (size_t i = 0; i < table_count(f); ++i) f[12 + 16 * i + 8] = static_cast<char>(0x7F);
       }},
      {"a picture, not a font",
       [](std::string& f) { f = "\x89PNG\r\n\x1a\n" + std::string(64, '\0'); }},
  };
  return all;
}

class FontFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::path(::testing::TempDir()) / "fonts_XXXXXX").string();
    // mkdtemp replaces the X's inside the string itself, so it needs a writable buffer, and
    // pattern holds the real folder name afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    fs::create_directories(dir_ / "fonts");
    font_ = real_font();
    // Also catches a font that could not be opened, which real_font() returns as an empty string.
    ASSERT_GT(font_.size(), 100000u);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path write(const std::string& name, const std::string& bytes) {
    const fs::path p = dir_ / "fonts" / name;
    // The temporary stream closes at the end of the statement, so the bytes are written out before
    // the path is returned.
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }
  fs::path dir_;
  std::string font_;
};

TEST_F(FontFiles, TheGameFontLoadsWithSensibleMetrics) {
  std::string error;
  const auto font = FontAtlas::load(write("good.ttf", font_), error);
  ASSERT_NE(font, nullptr) << error;
  EXPECT_EQ(error, "");
  // Glyphs sit inside the atlas and have ink; a space has none but still advances.
  const auto& w = font->glyph(U'W');
  EXPECT_GT(w.atlas_max.x - w.atlas_min.x, 20.f);
  EXPECT_LE(w.atlas_max.x, static_cast<float>(FontAtlas::kAtlasSide));
  // Offsets count downward from the baseline, so a glyph that rises above it has a negative y.
  EXPECT_LT(w.offset.y, -0.5f) << "a capital rises well above the baseline";
  EXPECT_GT(font->glyph(U' ').advance, 0.f);
  EXPECT_EQ(font->glyph(U' ').atlas_max, font->glyph(U' ').atlas_min);
  EXPECT_GT(font->glyph(U'\u00e9').advance, 0.f) << "Latin-1 is baked too";
  // Compares addresses: an unknown character gets the very same glyph entry as '?', not a copy.
  EXPECT_EQ(&font->glyph(U'\u4e00'), &font->glyph(U'?')) << "beyond Latin-1 shows as '?'";
  EXPECT_GT(font->ascent(10.f), 6.f);
  EXPECT_LT(font->ascent(10.f), 10.f);
  size_t ink = 0;
  for (unsigned char p : font->pixels()) ink += p > 128;
  EXPECT_GT(ink, 10000u);
}

TEST_F(FontFiles, DamagedFontsAreErrorsOfTheLoaderAndTheContentCheck) {
  std::vector<std::string> names;
  for (size_t i = 0; i < damages().size(); ++i) {
    const Damage& d = damages()[i];
    std::string bytes = font_;
    d.apply(bytes);
    const std::string name = "damaged" + std::to_string(i) + ".ttf";
    names.push_back(name);
    const fs::path file = write(name, bytes);
    std::string error;
    EXPECT_EQ(FontAtlas::load(file, error), nullptr) << d.name;
    // Searching backward from position 0 can match only at the start, so this asks whether the
    // message begins with the file's path.
    EXPECT_EQ(error.rfind(file.string() + ": ", 0), 0u) << d.name << ": " << error;
    std::string decode_error;
    EXPECT_EQ(FontAtlas::decode(bytes, decode_error), nullptr) << d.name;
    EXPECT_FALSE(decode_error.empty()) << d.name;
  }
  write("good.ttf", font_);
  write("notes.txt", "not a font, and not looked at");
  std::vector<std::string> files;
  for (const ContentProblem& p : check_content(dir_)) {
    files.push_back(p.file);
    EXPECT_FALSE(p.what.empty());
    EXPECT_EQ(p.what.find(dir_.string()), std::string::npos) << "labels are content-relative";
  }
  std::vector<std::string> expected;
  for (const auto& n : names) expected.push_back("fonts/" + n);
  // Sorted as text to match the order of the report; with more than ten damages, damaged10 would
  // come before damaged2.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(files, expected) << "each damaged font once, the good one not at all";
}

TEST_F(FontFiles, SizesAreBoundedBeforeDecoding) {
  std::string error;
  // One byte over the limit. Zeros are no font either, so the message has to name the size to show
  // that this was checked first.
  EXPECT_EQ(FontAtlas::decode(std::string(FontAtlas::kMaxFontBytes + 1, '\0'), error), nullptr);
  EXPECT_NE(error.find("32 MiB"), std::string::npos) << error;
  const fs::path big = dir_ / "fonts" / "big.ttf";
  { std::ofstream(big, std::ios::binary) << font_; }
  // Grows the valid font past the limit, so its size is the reason for the error and not its
  // header.
  fs::resize_file(big, FontAtlas::kMaxFontBytes + 1);
  EXPECT_EQ(FontAtlas::load(big, error), nullptr);
  EXPECT_NE(error.find("32 MiB"), std::string::npos) << error;
  EXPECT_EQ(FontAtlas::load(dir_ / "fonts" / "missing.ttf", error), nullptr);
}

}  // namespace
}  // namespace zx
