// The layering of the source tree: the engine never includes the game, and enemies and the
// player reach the battle only through state/.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "tests/game_test_support.h"

namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A folder of the tree and the folders its files must not include.
struct Rule {
  std::string folder;
  std::vector<std::string> forbidden;
};

// The game's component folders.
const std::vector<std::string> kGameFolders = {"state", "battle", "enemies", "player", "menus",
                                               "ads",   "audio",  "ui_fx",   "app"};

const std::vector<Rule> kRules = {
    {"platform", kGameFolders},
    {"enemies", {"battle"}},
    {"player", {"battle"}},
    // The session record and the Profile keys are what every game folder builds on.
    {"state", {"battle", "enemies", "player", "menus", "ads", "audio", "ui_fx", "app"}},
};

struct Scan {
  int files = 0;
  std::vector<std::string> breaches;  // "<file>:<line> includes <header>", sorted
};

// Every quoted include of the sources below `rule.folder` whose first path part is forbidden.
Scan scan(const fs::path& root, const Rule& rule) {
  static const std::regex kInclude(R"(^\s*#\s*include\s*"([^"]+)\")");
  Scan out;
  const fs::path dir = root / rule.folder;
  if (!fs::is_directory(dir)) return out;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
    ++out.files;
    std::ifstream in(entry.path());
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
      std::smatch m;
      if (!std::regex_search(line, m, kInclude)) continue;
      const std::string header = m[1];
      const size_t slash = header.find('/');
      if (slash == std::string::npos) continue;
      const std::string top = header.substr(0, slash);
      if (std::find(rule.forbidden.begin(), rule.forbidden.end(), top) == rule.forbidden.end())
        continue;
      out.breaches.push_back(fs::relative(entry.path(), root).generic_string() + ":" +
                             std::to_string(n) + " includes " + header);
    }
  }
  std::sort(out.breaches.begin(), out.breaches.end());
  return out;
}

void write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << text;
}

TEST(IncludeGraph, TheSourceTreeKeepsItsLayers) {
  const fs::path root = fs::path(ZORVEX_TEST_DIR).parent_path();
  for (const Rule& rule : kRules) {
    SCOPED_TRACE(rule.folder);
    const Scan s = scan(root, rule);
    ASSERT_GT(s.files, 0) << "no sources found below " << (root / rule.folder);
    EXPECT_THAT(s.breaches, IsEmpty());
  }
}

TEST(IncludeGraph, ABreachIsNamedWithItsFileLineAndHeader) {
  zx::test::TempFolder tree("include_graph_");
  write(tree / "enemies/Soldier.cpp",
        "#include \"enemies/Soldier.h\"\n"
        "#include <vector>\n"
        "// #include \"battle/Commented.h\"\n"
        "#include \"state/battle_outcomes.h\"\n"
        "  #  include \"battle/GameManager.h\"\n");
  write(tree / "enemies/deep/Radio.h", "#pragma once\n#include \"battle/InGameGUI.h\"\n");
  write(tree / "enemies/notes.txt", "#include \"battle/InGameGUI.h\"\n");
  write(tree / "platform/core/thing.cpp",
        "#include \"platform/core/thing.h\"\n#include \"player/FPSPlayer.h\"\n");
  const Scan enemies = scan(tree.path(), kRules[1]);
  EXPECT_EQ(enemies.files, 2);
  EXPECT_THAT(enemies.breaches, ElementsAre("enemies/Soldier.cpp:5 includes battle/GameManager.h",
                                            "enemies/deep/Radio.h:2 includes battle/InGameGUI.h"));
  EXPECT_THAT(scan(tree.path(), kRules[0]).breaches,
              ElementsAre("platform/core/thing.cpp:2 includes player/FPSPlayer.h"));
}

}  // namespace
