// The ad object's downloads from a real publisher site on 127.0.0.1, through the start-up
// scene of a headless game.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "ads/Get_Data_From_Server.h"
#include "ads/ServerCalling.h"
#include "ads/campaign_text.h"
#include "ads/links.h"
#include "app/engine.h"
#include "app/registration.h"
#include "platform/core/world.h"
#include "platform/device/device.h"
#include "platform/scene/scene_manager.h"
#include "platform/storage/profile_store.h"
#include "tests/game_test_support.h"
#include "tests/publisher_site.h"

namespace zx {
namespace {

using ::testing::ElementsAre;

// Adds nothing to the base fixture; it only gives these tests a suite name of their own.
class CrossPromotion : public test::PublisherSite {};

using test::file_text;
using test::kPackage;
using test::kSamples;
using test::numbered_sheet;

// Follows one clean start: the campaign text fills the links and names, the sheet is cut into
// icons, one promotion picture is picked, and the country is stored in the profile.
TEST_F(CrossPromotion, StartUpDownloadsTheCampaignIconsOnePictureAndTheCountry) {
  launch(site);
  Get_Data_From_Server& s = server_script();
  // The sheet, the picture and the country come from separate requests, so the wait needs all
  // three results. Waiting for one of them would leave the checks below to the order in which
  // answers arrive.
  ASSERT_TRUE(run_until([&] {
    return s.NativeIconGot && Get_Data_From_Server::inst_counter == 1 &&
           engine->profile().get_string("which_country") == "Germany";
  }));
  EXPECT_TRUE(s.LinksGot);
  const std::string store = s.store_prefix;
  EXPECT_EQ(s.native_links[1], store + "com.zorvexpub.arena");
  EXPECT_EQ(s.native_names[1], "Robot Arena");
  EXPECT_EQ(s.native_names[5], "Tank Brigade");
  EXPECT_EQ(s.native_links[5], store + "com.zorvexpub.brigade");  // its line break removed
  EXPECT_EQ(s.native_links[16], store + "com.zorvexpub.legion");
  // Entry 33 is picture 1's game, entry 37 picture 5's; slot 6 - k holds picture k's.
  EXPECT_EQ(s.inst_links[5], store + "com.zorvexpub.drone");
  EXPECT_EQ(s.inst_links[1], store + "com.zorvexpub.patrol");  // entry 37 ended in a line break
  EXPECT_EQ(s.top_new_games_links, s.inst_links);
  // Icons: reading position k holds the cell of the campaign's pair k.
  for (int slot : {1, 4, 13, 16}) {
    // Slots 1, 4, 13 and 16 are the four corners of a sheet with 16 icons in rows of four, so a
    // mix-up of rows and columns shows up here.
    SCOPED_TRACE(slot);
    ASSERT_NE(s.native_images[slot], nullptr);
    EXPECT_EQ(s.native_images[slot]->width, 128);
    // The first byte of a cell's pixels is its number times ten, so slot 13 must give 130. The
    // next check reads the last pixel, at byte (127 * 128 + 127) * 4 = 65532; if both corners
    // match, the cut follows the cell's edges.
    EXPECT_EQ(s.native_images[slot]->rgba[0], slot * 10);
    EXPECT_EQ(s.native_images[slot]->rgba[(127 * 128 + 127) * 4], slot * 10);
  }
  // One picture, selected with the link of its game.
  const int k = s.PreRandVal;
  // The picture is picked at run time, so the test reads the choice back and derives what it
  // expects from it. The range check comes first because k is used as an index below.
  ASSERT_GE(k, 1);
  ASSERT_LE(k, 5);
  ASSERT_NE(s.Selected_Inst_images[1], nullptr);
  EXPECT_EQ(s.Selected_Inst_images[1]->width, 800);
  // For example, picture 2 must carry inst_links[4], since the links are stored in reverse order
  // of the pictures.
  EXPECT_EQ(s.Selected_inst_links[1], s.inst_links[6 - k]);
  const std::string pkg = "/" + std::string(kPackage);
  // The list must match exactly, in whatever order the requests came. A second picture, a repeated
  // download or a missing request would fail it.
  EXPECT_THAT(requested(),
              ::testing::UnorderedElementsAre(pkg + "/compaign.html", pkg + "/ads.jpg", "/geo/json",
                                              "/inst/" + std::to_string(k) + ".jpg"));
  // The address given at launch is also kept in the profile.
  EXPECT_EQ(engine->profile().get_string("publisher_site"), site);
}

// Asks for picture after picture and checks the choice, the counter and the sizes of both image
// lists.
TEST_F(CrossPromotion, RetriesFillThePicturesNeverTheSameOneTwiceInARow) {
  launch(site);
  Get_Data_From_Server& s = server_script();
  ASSERT_TRUE(run_until([&] { return Get_Data_From_Server::inst_counter == 1; }));
  int previous = s.PreRandVal;
  for (int c = 2; c <= 6; ++c) {
    // Each call must add exactly one to inst_counter, so waiting for the value c ties each turn of
    // the loop to its own download.
    s.DownloadInstImage();
    ASSERT_TRUE(run_until([&] { return Get_Data_From_Server::inst_counter == c; }));
    // Only neighbours are compared: the same picture may return after another one has been shown.
    EXPECT_NE(s.PreRandVal, previous);
    previous = s.PreRandVal;
  }
  EXPECT_NE(s.Inst_images[3], nullptr);
  EXPECT_NE(s.Selected_Inst_images[2], nullptr);
  // A size of 3 leaves indices 1 and 2 for the selected pictures, index 0 not being the first one
  // used.
  EXPECT_EQ(s.Selected_Inst_images.size(), 3u);  // third and later are not selected
  // The loop goes on to a sixth download although 5 is the highest index here, which shows that
  // the list does not grow with the counter.
  EXPECT_EQ(s.Inst_images.size(), 6u);
}

// Starts with the campaign and the country lookup both answering with status 500, checks that
// nothing was filled in, then restores both answers and expects recovery without a new launch.
TEST_F(CrossPromotion, OfflineNothingArrivesAndALaterSceneRetriesTheCampaign) {
  const std::string campaign = "/" + std::string(kPackage) + "/compaign.html";
  serve(campaign, "", 500);
  serve("/geo/json", "", 500);
  launch(site);
  Get_Data_From_Server& s = server_script();
  // Waits until both failing requests have reached the site; otherwise the checks below could pass
  // simply because nothing had been asked yet.
  ASSERT_TRUE(run_until([&] { return requested().size() >= 2; }));
  // There is no event to wait for when nothing should happen, so thirty more frames give a wrong
  // result the chance to appear.
  for (int i = 0; i < 30; ++i) engine->step();
  EXPECT_FALSE(s.LinksGot);
  EXPECT_FALSE(s.NativeIconGot);
  EXPECT_EQ(Get_Data_From_Server::inst_counter, 0);
  EXPECT_THAT(s.native_links, ::testing::Each(""));
  // The failed answer is handled when its request completes, which a loaded machine may
  // take longer than the frames above to report.
  EXPECT_TRUE(run_until([&] {
    // A failed lookup still stores a country, the fallback "Pakistan", so code that reads the
    // profile does not find it empty.
    return engine->profile().get_string("which_country") == "Pakistan";
  })) << engine->profile().get_string("which_country");

  // Back online: a retry component in a later scene fetches the campaign and what follows.
  serve(campaign, file_text(kSamples / kPackage / "compaign.html"));
  serve("/geo/json", file_text(kSamples / "geo" / "json"));
  // Adding the component is enough to start the retry. The results land in the same server script
  // object that failed earlier, so s is still the one to watch.
  engine->world().create_object("retry").add_component<ServerCalling>();
  ASSERT_TRUE(
      run_until([&] { return s.NativeIconGot && Get_Data_From_Server::inst_counter == 1; }));
  EXPECT_TRUE(s.LinksGot);
  ASSERT_TRUE(engine->scenes().load_now("startup"));  // a scene load asks for the country again
  EXPECT_TRUE(
      run_until([&] { return engine->profile().get_string("which_country") == "Germany"; }));
}

// Serves a sheet that is too small, then one that cannot be decoded, then a good one, calling the
// same download again after each failure.
TEST_F(CrossPromotion, AnUndersizedOrBrokenSheetIsAFailedDownloadThatCanBeRetried) {
  const std::string sheet = "/" + std::string(kPackage) + "/ads.jpg";
  // Sixteen icons of 128 pixels in rows of four need 4 * 128 = 512 pixels a side, so a 256 sheet
  // cannot hold them.
  serve(sheet, numbered_sheet(256));
  launch(site);
  Get_Data_From_Server& s = server_script();
  // The promotion picture does not depend on the sheet, so its arrival shows that start-up went on
  // past the bad one.
  ASSERT_TRUE(run_until([&] { return Get_Data_From_Server::inst_counter == 1; }));
  for (int i = 0; i < 30; ++i) engine->step();
  EXPECT_FALSE(s.NativeIconGot);
  EXPECT_EQ(s.native_images[1], nullptr);
  serve(sheet, "not a picture");
  s.CallToDownloadNativeIcons();
  for (int i = 0; i < 60; ++i) engine->step();
  EXPECT_FALSE(s.NativeIconGot);
  serve(sheet, numbered_sheet(512));
  // Works only if the two failures left no state behind that blocks another download;
  // NativeIconGot must turn true on this third sheet.
  s.CallToDownloadNativeIcons();
  EXPECT_TRUE(run_until([&] { return s.NativeIconGot; }));
}

// With an empty setting the built-in address is taken. The empty request list shows that the local
// site was not contacted at all.
TEST_F(CrossPromotion, WithoutASettingThePublishedSiteIsUsed) {
  launch("");
  Get_Data_From_Server& s = server_script();
  EXPECT_EQ(s.MyWebLink, "https://publisher.zorvex.example/");
  for (int i = 0; i < 60; ++i) engine->step();
  EXPECT_FALSE(s.LinksGot);
  EXPECT_TRUE(requested().empty());
}

TEST_F(CrossPromotion, TheStartUpPublishesOpenableStoreAndMoreGamesLinks) {
  // These strings are static and shared by the whole process, so this also shows that no earlier
  // launch in the process has left its links behind.
  EXPECT_TRUE(links::rate_us_link.empty());
  launch(site);
  const std::string own = "https://store.zorvex.example/store/apps/details?id=com.zorvex.robots";
  EXPECT_EQ(links::rate_us_link, own);
  EXPECT_EQ(links::more_games_link, links::more_games_link1);
  // url_refusal gives the reason an address would be refused, so an empty answer means that the
  // link can be opened.
  for (const std::string* link : {&links::rate_us_link, &links::more_games_link,
                                  &links::more_games_link1, &links::privacy_link})
    EXPECT_EQ(url_refusal(*link), "") << *link;

  // An Amazon build: its own links when it starts, the developer page kept for the fallback.
  links& l = *engine->world().create_object("amazon").add_component<links>();
  // Has to be set before the step below: the component chooses its links when it starts, which
  // happens in that step and not in add_component.
  l.plate_form = links::game_for::amazon;
  engine->step();
  EXPECT_EQ(links::rate_us_link, l.amazon_app_link);
  EXPECT_EQ(links::more_games_link, l.amazon_more_games);
  EXPECT_EQ(url_refusal(links::rate_us_link), "");
  EXPECT_EQ(links::more_games_link1, l.android_more_games);
}

// One input for the parser. When accepted is false there is no result at all; accepted without
// complete means that the entries before the first bad or missing one were kept.
struct CampaignCase {
  const char* name;
  std::string text;
  bool accepted;
  bool complete;
  int packages;  // icon slots filled
};

// Builds n package and name pairs, each closed by a comma so that tail begins a new entry:
// pairs(1) is "com.a.gameb,Game 1,". The ids differ by a letter because cleaning cuts a trailing
// digit off.
std::string pairs(int n, const std::string& tail = "") {
  std::string s;
  for (int i = 1; i <= n; ++i)
    s += "com.a.game" + std::string(1, 'a' + (i % 26)) + ",Game " + std::to_string(i) + ",";
  return s + tail;
}

TEST(CampaignText, ParsesCompleteFilesAndStopsAtTheLastCompleteEntry) {
  // A complete file has 37 entries: 16 pairs and 5 single packages. With 15 pairs and one package
  // there are 31, and the last package has no name, so 15 slots are filled. An unusable id costs
  // only its own slot, while an entry with no lowercase letter ends the reading. The binary case
  // passes its length, 10, because a plain literal would end at the zero byte.
  const CampaignCase cases[] = {
      {"37 entries", pairs(16, "com.i.one,com.i.two,com.i.three,com.i.four,com.i.five"), true, true,
       16},
      {"31 entries: 15 pairs", pairs(15, "com.a.last"), true, false, 15},
      {"a half pair", pairs(3, "com.a.half"), true, false, 3},
      {"entry without a lowercase letter", pairs(4, "1234,Name,") + pairs(12), true, false, 4},
      {"bad package id leaves its slot empty",
       pairs(1) + "com.a/../x,Evil," + pairs(14, "a,b,c,d,e"), true, true, 15},
      {"markup page", "<html><body>404</body></html>", false, false, 0},
      {"binary", std::string("com.a.b,\0x,", 10), false, false, 0},
      {"empty", "", false, false, 0},
      {"only commas", ",,,,", false, false, 0},
      {"too long", std::string(70 * 1024, 'a'), false, false, 0},
  };
  for (const CampaignCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto parsed = parse_campaign_text(c.text);
    ASSERT_EQ(parsed.has_value(), c.accepted);
    if (!parsed) continue;
    EXPECT_EQ(parsed->complete, c.complete);
    int filled = 0;
    // Slots count from 1, so index 0 is left out of the sum.
    for (int slot = 1; slot <= 16; ++slot) filled += !parsed->packages[slot].empty();
    EXPECT_EQ(filled, c.packages);
  }
  const auto full =
      parse_campaign_text(pairs(16, "com.i.one,com.i.two,com.i.three,com.i.four,com.i.five"));
  // The five single packages are stored backwards: "com.i.five", the last entry, is in slot 1.
  EXPECT_EQ(full->inst_packages[1], "com.i.five");
  EXPECT_EQ(full->inst_packages[5], "com.i.one");
}

TEST(CampaignText, CleansPackagesAndKeepsNamesPlain) {
  EXPECT_EQ(clean_package_entry(" com.a.b \n"), "com.a.b");
  // The entry is cut to the stretch from its first to its last lowercase letter, which removes
  // line breaks and stray characters, but also the digit at the end of a real id.
  EXPECT_EQ(clean_package_entry("com.a.game2"), "com.a.game");
  EXPECT_EQ(clean_package_entry("Xcom.a.gameZ"), "com.a.game");
  EXPECT_EQ(clean_package_entry("1234"), std::nullopt);
  // The id is appended to the store address, so a slash or a query sign in it would change where
  // the link leads.
  EXPECT_FALSE(usable_package_id("com.a/b"));
  EXPECT_FALSE(usable_package_id("com.a?b=c"));
  EXPECT_TRUE(usable_package_id("com.A_b.c9"));
  // The control byte goes but the line break stays, so a name may still hold one.
  EXPECT_EQ(plain_name("\nTank\x01 Brigade"), "\nTank Brigade");
  EXPECT_EQ(plain_name(std::string(60, 'n')).size(), kCampaignNameMax);
  // A two-byte letter at the cap is dropped whole.
  EXPECT_EQ(plain_name(std::string(39, 'n') + "\xc3\xa4").size(), 39u);
}

TEST(GeoAnswer, TakesTheFifthPieceOrNothing) {
  // Counting the pieces between braces, colons and commas, the empty one before the opening brace
  // is first, then countryCode, DE, country and, as the fifth, Germany. The answer is read by
  // position, so a different order of fields would give a different value.
  EXPECT_EQ(parse_geo_answer(R"({"countryCode":"DE","country":"Germany","city":"Berlin"})"),
            "Germany");
  EXPECT_EQ(parse_geo_answer(R"({"countryCode":"US","country":"United States"})"), "United States");
  // Too few pieces give no country instead of a wrong one.
  EXPECT_EQ(parse_geo_answer(R"({"status":"fail"})"), std::nullopt);
  EXPECT_EQ(parse_geo_answer(""), std::nullopt);
  // A fifth piece exists here but holds only control bytes; the next case has one of 100
  // characters. Both are refused, so such text does not pass for a country.
  EXPECT_EQ(parse_geo_answer("a,b,c,d,\x01\x02"), std::nullopt);
  EXPECT_EQ(parse_geo_answer("a,b,c,d," + std::string(100, 'x')), std::nullopt);
}

}  // namespace
}  // namespace zx
