/*
 * Pins down the gate between the game and the platform's URL opener. url_refusal turns a URL into
 * a refusal reason, empty when it is accepted; Device::open_url refuses with one logged warning,
 * or hands the URL to the opener and returns its answer; spawn_url_opener starts a real program
 * for an accepted URL. The first two tests run on a bare World, while the last runs a small script
 * in a temporary folder and reads back what it was given.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/device/desktop_url_opener.h"
#include "platform/device/device.h"
#include "tests/game_test_support.h"

namespace zx {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

struct UrlCase {
  std::string url;
  bool allowed;
};

TEST(DeviceUrl, OpensOnlyAllowedSchemesAndLogsTheRest) {
  const UrlCase cases[] = {
      {"https://example.com/news?id=4", true},
      {"HTTPS://example.com", true},
      {"market://details?id=com.studio.game", true},
      {"itms-apps://apps.example.com/app/id1", true},
      {"amzn://apps/android?p=com.studio.game", true},
      {"http://example.com", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"intent://scan#Intent;end", false},
      {"httpsx://example.com", false},
      {"https:example.com", false},
      {"https://", false},
      {"https:///path", false},
      {"://example.com", false},
      {"example.com", false},
      {"", false},
      {" https://example.com", false},
      {"https://example.com/a b", false},
      {"https://example.com/\n--flag", false},
      {"https://example.com/;$(reboot)\x01", false},
      {"https://ex\xc3\xa4mple.com", false},
      {"https://example.com/" + std::string(2100, 'a'), false},
  };
  World world;
  Device& device = world.add_service<Device>(world);
  std::vector<std::string> expected;
  for (const UrlCase& c : cases) {
    // The last row is over 2100 characters long, so the trace shows only the first 60.
    SCOPED_TRACE(c.url.substr(0, 60));
    // Cleared for each row, so that the count of lines below belongs to this URL alone.
    world.log().clear();
    EXPECT_EQ(url_refusal(c.url).empty(), c.allowed);
    EXPECT_EQ(device.open_url(c.url), c.allowed);
    if (c.allowed) {
      expected.push_back(c.url);
      EXPECT_THAT(world.log().lines(), IsEmpty());
    } else {
      ASSERT_EQ(world.log().lines().size(), 1u);
      EXPECT_EQ(world.log().lines()[0].level, LogLevel::Warning);
      EXPECT_THAT(world.log().lines()[0].text, HasSubstr("open_url refused"));
    }
  }
  EXPECT_EQ(device.opened_urls(), expected);
  EXPECT_EQ(url_refusal("ftp://example.com"), "scheme 'ftp' is not allowed");
}

TEST(DeviceUrl, AcceptedUrlsGoToTheOpenerWhichDecidesTheResult) {
  World world;
  Device& device = world.add_service<Device>(world, DevicePlatform::Desktop);
  EXPECT_STREQ(device.platform_name(), "desktop");
  std::vector<std::string> handed;
  bool opener_works = false;
  device.set_url_opener([&](const std::string& url) {
    handed.push_back(url);
    return opener_works;
  });
  // This URL passes the checks, so false here is the opener's own answer, and handed still records
  // it. The lambda captures by reference, so setting opener_works changes the next answer.
  EXPECT_FALSE(device.open_url("market://details?id=a"));
  opener_works = true;
  EXPECT_TRUE(device.open_url("https://example.com"));
  EXPECT_FALSE(device.open_url("http://example.com"));
  EXPECT_THAT(handed, ElementsAre("market://details?id=a", "https://example.com"));

  EXPECT_STREQ(Device(world).platform_name(), "headless");
}

// The desktop's opener gets the URL as its one argument, word for word: no shell sees it, so
// nothing in it is expanded or run. A URL the device's checks refuse never starts it.
TEST(DeviceUrl, TheDesktopOpenerGetsTheUrlAsItsOnlyArgumentAndNeverARefusedOne) {
  test::TempFolder dir("url_opener_");
  const std::filesystem::path opener = dir / "opener";
  {
    // The script writes its argument count and first argument on a line each, into a file named
    // after itself. The inner block closes the stream, since Linux refuses to run a file that is
    // still open for writing.
    std::ofstream script(opener);
    script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"$0.args\"\n";
  }
  std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
  // A shell would expand ${IFS} to a blank and create the file ran; the URL itself has no blank,
  // which the checks would refuse.
  const std::string url =
      "https://example.com/a?b=$(touch${IFS}" + (dir / "ran").string() + ")&c=`id`;d|e";
  ASSERT_TRUE(url_refusal(url).empty());
  const pid_t pid = spawn_url_opener(opener.string(), url);
  ASSERT_GT(pid, 0);
  int status = 0;
  // The script writes its file before it exits, so waiting comes before reading.
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::ifstream args(opener.string() + ".args");
  std::stringstream got;
  got << args.rdbuf();
  EXPECT_EQ(got.str(), "1\n" + url + "\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "ran"));

  // With the first run's file gone, its absence at the end shows that no later call started the
  // script.
  std::filesystem::remove(opener.string() + ".args");
  for (const char* refused :
       {"http://example.com", "https://example.com/\n--x", "file:///etc", "-https://example.com"})
    EXPECT_EQ(spawn_url_opener(opener.string(), refused), -1) << refused;
  EXPECT_EQ(spawn_url_opener((dir / "missing").string(), "https://example.com"), -1);
  EXPECT_FALSE(std::filesystem::exists(opener.string() + ".args"));
}

}  // namespace
}  // namespace zx
