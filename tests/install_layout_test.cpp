// Where an installed or unpacked game finds its content: from the binary's own folder first,
// so a package unpacked anywhere never reads the source tree.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/engine.h"

namespace zx {
namespace {

namespace fs = std::filesystem;

TEST(InstallLayout, ContentIsFoundFromTheBinaryFolderBeforeTheSourceTree) {
  std::string pattern = (fs::path(::testing::TempDir()) / "layout_XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path prefix = pattern;
  fs::create_directories(prefix / "bin");
  fs::create_directories(prefix / "share/zorvex/content");
  fs::create_directories(prefix / "lonely/bin");
  // A file of that name is no content folder.
  fs::create_directories(prefix / "odd/bin");
  fs::create_directories(prefix / "odd/share/zorvex");
  { std::ofstream(prefix / "odd/share/zorvex/content") << "{}"; }

  const fs::path source = ZORVEX_SOURCE_CONTENT;
  struct Case {
    fs::path binary_folder;
    fs::path content;
  };
  for (const Case& c :
       {Case{prefix / "bin", prefix / "share/zorvex/content"},
        Case{prefix / "bin/", prefix / "share/zorvex/content"}, Case{prefix / "lonely/bin", source},
        Case{prefix / "odd/bin", source}, Case{fs::path(), source}}) {
    SCOPED_TRACE(c.binary_folder.string());
    EXPECT_EQ(content_dir_for(c.binary_folder), c.content);
  }
  // The tests' own binary lives in the build tree: it reads the source tree's content.
  EXPECT_EQ(default_content_dir(), source);
  fs::remove_all(prefix);
}

}  // namespace
}  // namespace zx
