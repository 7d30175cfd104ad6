// The content check of the whole game: every service's own checks take part.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>

#include "app/registration.h"
#include "platform/scene/content_check.h"

namespace zx {
namespace {

TEST(GameContentCheck, AnimatorGraphsAreCheckedFileByFile) {
  register_all_components();
  std::string pattern = (std::filesystem::path(::testing::TempDir()) / "cc_XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path dir = pattern;
  std::filesystem::create_directories(dir / "animators");
  std::ofstream(dir / "animators" / "bad.json") << R"({"parameters": 5})";
  std::ofstream(dir / "animators" / "also_bad.json") << R"({"parameters": []})";
  std::vector<std::string> texts;
  for (const ContentProblem& p : check_content(dir)) texts.push_back(p.text());
  std::filesystem::remove_all(dir);
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.front().rfind("animators/also_bad.json: ", 0), 0u) << texts.front();
  EXPECT_NE(std::find(texts.begin(), texts.end(),
                      "animators/bad.json: parameters: expected an array, found 5"),
            texts.end());
  // Each problem is reported once, against its own file.
  std::vector<std::string> sorted = texts;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
}

}  // namespace
}  // namespace zx
