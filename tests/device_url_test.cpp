#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/device/device.h"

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
    SCOPED_TRACE(c.url.substr(0, 60));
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
  EXPECT_FALSE(device.open_url("market://details?id=a"));
  opener_works = true;
  EXPECT_TRUE(device.open_url("https://example.com"));
  EXPECT_FALSE(device.open_url("http://example.com"));
  EXPECT_THAT(handed, ElementsAre("market://details?id=a", "https://example.com"));

  EXPECT_STREQ(Device(world).platform_name(), "headless");
}

}  // namespace
}  // namespace zx
