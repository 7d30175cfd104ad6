// The content check of the whole game: every service's own checks take part.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/engine.h"
#include "app/registration.h"
#include "platform/scene/content_check.h"

namespace zx {
namespace {

// Runs check_content over small folders built under the temporary directory and compares the text
// of the problems it returns. Each test registers the game's components first, fills its own
// folder and removes it at the end. One test writes two broken animator graphs; the other copies
// the real tables and pages, then edits the copies.
TEST(GameContentCheck, AnimatorGraphsAreCheckedFileByFile) {
  register_all_components();
  // mkdtemp writes the unique name over the six X's in this string's own buffer, so the string
  // must be writable and the path can be taken from it only after the call.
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
  // rfind with start 0 matches only at the beginning of the text. The rest of the message is left
  // open here.
  EXPECT_EQ(texts.front().rfind("animators/also_bad.json: ", 0), 0u) << texts.front();
  EXPECT_NE(std::find(texts.begin(), texts.end(),
                      "animators/bad.json: parameters: expected an array, found 5"),
            texts.end());
  // Each problem is reported once, against its own file.
  std::vector<std::string> sorted = texts;
  // Sorting puts equal texts side by side, so adjacent_find reaches the end only if no problem
  // came twice.
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
}

// The shop's price tables and the pages made from them: a table a designer got wrong, or a
// page not made again after the table changed, is reported against the table.
TEST(GameContentCheck, PriceTablesAreCheckedAndAgreeWithTheirPages) {
  register_all_components();
  std::string pattern = (std::filesystem::path(::testing::TempDir()) / "cc_XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path dir = pattern;
  const std::filesystem::path real = default_content_dir();
  std::filesystem::create_directories(dir / "templates");
  std::filesystem::copy(real / "economy", dir / "economy");
  std::filesystem::copy(real / "sprites", dir / "sprites");  // the pages' backgrounds
  for (const char* page : {"menu_weapon_selection", "menu_character_selection", "menu_store"})
    std::filesystem::copy(real / "templates" / (std::string(page) + ".json"),
                          dir / "templates" / (std::string(page) + ".json"));
  auto problems = [&] {
    std::vector<std::string> texts;
    for (const ContentProblem& p : check_content(dir)) texts.push_back(p.text());
    return texts;
  };
  // The unedited copies must give no problem at all, so whatever is found later comes from the
  // edits below.
  EXPECT_EQ(problems(), std::vector<std::string>{});

  auto edit = [&](const char* table, const std::function<void(Json&)>& change) {
    const std::filesystem::path file = dir / "economy" / table;
    // The temporary input stream closes at the end of this statement, before the same file is
    // opened for writing and emptied.
    Json j = Json::parse(std::ifstream(file));
    change(j);
    std::ofstream(file) << j.dump();
  };
  edit("weapons.json", [](Json& j) {
    j["weapons"][2]["price"] = 350;
    // Two ways to spoil an upgrade list: one is replaced by three numbers, the other gets a
    // negative price in slot 2. Both give the same message.
    j["weapons"][1]["upgrades"]["damage"] = {0, 0, 400};
    j["weapons"][3]["upgrades"]["clipsize"][2] = -5;
  });
  edit("robots.json", [](Json& j) { j["robots"][0] = Json::object({{"price", 1}}); });
  edit("store.json", [](Json& j) {
    j["medic_offers"][2]["items"] = 0;
    // 300 is a valid price in itself. It is reported only because the copied page still shows 325.
    j["armour_price"] = 300;
  });
  const std::vector<std::string> expected = {
      "economy/robots.json: robots: expected a list whose slot 0 is null (numbers count from 1)",
      "economy/store.json: armour_price: menu_store shows 325 at Pages/Armour/Offer/Buy, the "
      "table says 300; run tools/make_menu_pages.py",
      "economy/store.json: medic_offers/2/items: expected a whole number of at least 1",
      "economy/weapons.json: weapons/1/upgrades/damage: expected a price of at least 0 for "
      "every level up to top_level",
      "economy/weapons.json: weapons/2/price: menu_weapon_selection shows \"300\" at Models/"
      "Weapon 2/Locked/Buy/Price, the table says \"350\"; run tools/make_menu_pages.py",
      "economy/weapons.json: weapons/3/upgrades/clipsize: expected a price of at least 0 for "
      "every level up to top_level",
  };
  std::vector<std::string> found = problems();
  // The order of the reports is not tested here, so they are sorted to match the expected list,
  // which is written in sorted order.
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, expected);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace zx
