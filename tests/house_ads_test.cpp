// The house ads of the menu and the battle with the pictures, icons and links downloaded
// from a real publisher site on 127.0.0.1: what they show and what a press opens.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <glm/glm.hpp>
#include <set>

#include "ads/AdManager.h"
#include "ads/Custom_Interstitial.h"
#include "ads/Get_Data_From_Server.h"
#include "ads/custom_banner.h"
#include "ads/links.h"
#include "ads/open_adv_games.h"
#include "platform/anim/animator.h"
#include "platform/device/device.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_draw.h"
#include "platform/ui/ui_events.h"
#include "tests/publisher_site.h"

namespace zx {
namespace {

using ::testing::AnyOfArray;
using ::testing::ElementsAre;
using ::testing::StartsWith;

class HouseAds : public test::PublisherSite {
 protected:
  // A returning player after the release date: no language picker, the gate open.
  static void returning_player(ProfileStore& p) {
    p.set_int("dev_rel", 1);
    p.set_int("language_selected", 1);
  }
  void launch_and_download(int pictures = 1) {
    launch(site, returning_player);
    Get_Data_From_Server& s = server_script();
    ASSERT_TRUE(run_until(
        [&] { return s.NativeIconGot && Get_Data_From_Server::inst_counter == pictures; }));
  }
  World& world() { return engine->world(); }
  Device& device() { return *world().service<Device>(); }
  Object& at(const std::string& path) {
    Object* o = world().find(path, true);
    EXPECT_NE(o, nullptr) << path;
    return *o;
  }
  bool active(const std::string& path) {
    Object* o = world().find(path);
    return o && o->active_in_scene();
  }
  void tap(const std::string& path) {
    const TapResult r = world().service<UiEvents>()->tap(at(path));
    ASSERT_TRUE(r.ok) << path;
  }
  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine->step();
  }
  // The pixels drawn for the object this frame, if any.
  RuntimePixels drawn_pixels(const std::string& path) {
    const Object* o = world().find(path);
    for (const UiDrawItem& item : build_ui_draw_list(world()))
      if (item.object == o && item.pixels) return item.pixels;
    return {};
  }
  // The slot of the downloaded icon these pixels show; 0 for none.
  int icon_slot(const RuntimePixels& pixels) {
    const auto& icons = server_script().native_images;
    for (size_t k = 1; k < icons.size(); ++k)
      if (icons[k] && pixels.rgba.get() == icons[k]->rgba.data()) return static_cast<int>(k);
    return 0;
  }
};

TEST_F(HouseAds, TheInterstitialShowsADownloadedPictureAndItsPressOpensThatGamesStorePage) {
  launch_and_download();
  Get_Data_From_Server& s = server_script();
  // The menu's retry fetches a second picture; a later visit of the menu takes both.
  ASSERT_TRUE(engine->scenes().load_now("main_menu"));
  ASSERT_TRUE(run_until([&] { return Get_Data_From_Server::inst_counter == 2; }));
  ASSERT_TRUE(engine->scenes().load_now("main_menu"));
  step(2);
  ASSERT_NE(s.Selected_Inst_images[1], nullptr);
  ASSERT_NE(s.Selected_Inst_images[2], nullptr);

  // With no network video ready, each press of settings shows the house interstitial; a
  // draw of a slot nothing arrived for keeps the picture shown before.
  std::set<int> seen;
  std::string shown_link;
  for (int i = 0; i < 12 && seen.size() < 2; ++i) {
    tap("Canvas/MainPage/Settings");
    step();
    ASSERT_TRUE(active("HouseAds/Interstitial"));
    EXPECT_TRUE(Custom_Interstitial::custom_ins_started);
    const RuntimePixels shown = drawn_pixels("HouseAds/Interstitial");
    const std::string& link =
        world().find("HouseAds")->get_component<Custom_Interstitial>()->SelectedLink;
    for (int slot = 1; slot <= 2; ++slot)
      if (shown && shown.rgba.get() == s.Selected_Inst_images[slot]->rgba.data()) {
        seen.insert(slot);
        EXPECT_EQ(link, s.Selected_inst_links[slot]) << "the link of the picture on screen";
      }
    if (!shown) {
      EXPECT_EQ(link, "");
    }
    shown_link = link;
    tap("HouseAds/Interstitial/Close");
    EXPECT_FALSE(active("HouseAds/Interstitial"));
    EXPECT_FALSE(Custom_Interstitial::custom_ins_started);
    tap("Canvas/SettingsPage/Back");
  }
  EXPECT_THAT(seen, ElementsAre(1, 2));

  // Pressing the picture opens the store page of the game on it and closes the ad.
  tap("Canvas/MainPage/Settings");
  step();
  const std::string link =
      world().find("HouseAds")->get_component<Custom_Interstitial>()->SelectedLink;
  ASSERT_THAT(link, StartsWith(s.store_prefix + "com.zorvexpub."));
  EXPECT_THAT(link,
              AnyOfArray(std::vector<std::string>(s.inst_links.begin() + 1, s.inst_links.end())));
  const size_t opened = device().opened_urls().size();
  tap("HouseAds/Interstitial");
  ASSERT_EQ(device().opened_urls().size(), opened + 1);
  EXPECT_EQ(device().opened_urls().back(), link);
  EXPECT_FALSE(active("HouseAds/Interstitial"));
}

// An "i" button slides its privacy button out of sight and back through the button's
// animator; only while it is in view can it be pressed, and then it opens the privacy page.
TEST_F(HouseAds, TheInfoButtonsSlideThePrivacyButtonsOutAndBack) {
  struct Case {
    const char* owner;  // what stays open while the privacy button is away
    glm::vec2 away;     // where it goes: off the screen's edge
    bool owner_closes;  // the privacy press leaves the ad
  };
  const Case cases[] = {
      {"HouseAds/Interstitial", {0.f, -1.f}, true},
      {"Canvas/MainPage/GameIcon", {-1.f, 0.f}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.owner);
    engine.reset();
    test::reset_game_session();
    launch_and_download();
    ASSERT_TRUE(engine->scenes().load_now("main_menu"));
    step(2);
    if (c.owner_closes) {
      tap("Canvas/MainPage/Settings");
      step();
    }
    ASSERT_TRUE(active(c.owner));
    const std::string owner = c.owner;
    Object& privacy = at(owner + "/Privacy");
    auto* animator = privacy.get_component<Animator>();
    ASSERT_NE(animator, nullptr);
    const glm::vec2 rest = privacy.get_component<RectTransform>()->anchored_position;
    struct Press {
      const char* state;
      bool out;
    };
    for (const Press p : {Press{"move_out", true}, Press{"move_back", false},
                          Press{"move_out", true}, Press{"move_back", false}}) {
      SCOPED_TRACE(p.state);
      tap(owner + "/Info");
      EXPECT_EQ(animator->get_bool("move_out"), p.out);
      EXPECT_EQ(animator->get_bool("move_back"), !p.out);
      step(30);  // half a second: the slide takes a quarter
      EXPECT_TRUE(animator->is_in_state(p.state));
      const glm::vec2 moved = privacy.get_component<RectTransform>()->anchored_position - rest;
      const glm::vec2 across{c.away.y, -c.away.x};
      EXPECT_EQ(glm::dot(moved, across), 0.f);
      if (p.out) {
        EXPECT_GT(glm::dot(moved, c.away), 60.f) << "beyond the screen's edge";
      } else {
        EXPECT_EQ(moved, glm::vec2(0.f));
      }
      if (p.out) {
        EXPECT_FALSE(world().service<UiEvents>()->tap(privacy).ok);
        EXPECT_TRUE(active(c.owner)) << "nothing out of sight can be pressed";
      }
    }
    const size_t opened = device().opened_urls().size();
    tap(owner + "/Privacy");
    ASSERT_EQ(device().opened_urls().size(), opened + 1);
    EXPECT_EQ(device().opened_urls().back(), "https://ads.zorvex.example/privacy");
    EXPECT_EQ(active(c.owner), !c.owner_closes);
  }
}

TEST_F(HouseAds, BeforeAnyPictureArrivedTheInterstitialShowsNothingAndItsPressOpensNothing) {
  serve("/inst/1.jpg", "", 404);
  for (int k = 2; k <= 5; ++k) serve("/inst/" + std::to_string(k) + ".jpg", "", 500);
  launch_and_download(0);
  ASSERT_TRUE(engine->scenes().load_now("main_menu"));
  step(2);
  tap("Canvas/MainPage/Settings");
  step();
  ASSERT_TRUE(active("HouseAds/Interstitial"));
  EXPECT_FALSE(drawn_pixels("HouseAds/Interstitial"));
  const size_t opened = device().opened_urls().size();
  tap("HouseAds/Interstitial");
  EXPECT_EQ(device().opened_urls().size(), opened) << "never an empty link";
  EXPECT_FALSE(active("HouseAds/Interstitial"));
}

TEST_F(HouseAds, TheBannerRotatesThroughTheDownloadedGamesAndOpensTheOneShown) {
  launch_and_download();
  Get_Data_From_Server& s = server_script();
  ASSERT_TRUE(engine->scenes().load_now("main_menu"));
  // The watchdog keeps the banner on; a new game every 3 s and at every restart.
  std::set<int> slots;
  for (int frame = 0; frame < 12 * 60; ++frame) {
    step();
    if (!active("HouseAds/Banner")) continue;
    const int k = icon_slot(drawn_pixels("HouseAds/Banner/Icon"));
    if (k == 0) continue;
    slots.insert(k);
    EXPECT_EQ(world().find("HouseAds/Banner/Name")->get_component<Text>()->text, s.native_names[k]);
  }
  EXPECT_GE(slots.size(), 4u);

  const int k = icon_slot(drawn_pixels("HouseAds/Banner/Icon"));
  ASSERT_NE(k, 0);
  tap("HouseAds/Banner");
  EXPECT_EQ(device().opened_urls().back(), s.native_links[k]);
}

// Without a downloaded icon sheet the banner has nothing to show: no empty strip on any menu
// page, however often the watchdog and the pages ask for it.
TEST_F(HouseAds, WithoutDownloadedIconsNoMenuPageShowsAnEmptyBanner) {
  serve("/" + std::string(test::kPackage) + "/ads.jpg", "", 404);
  launch(site, returning_player);
  const std::string sheet = "/" + std::string(test::kPackage) + "/ads.jpg";
  ASSERT_TRUE(run_until([&] {
    const auto r = requested();
    return std::find(r.begin(), r.end(), sheet) != r.end();
  }));
  step(5);
  ASSERT_FALSE(server_script().NativeIconGot);
  ASSERT_TRUE(engine->scenes().load_now("main_menu"));
  step();
  // The rotating icon has nothing to show either: no blank frame on the hub.
  EXPECT_FALSE(active("Canvas/MainPage/GameIcon"));
  int banner_frames = 0;
  auto watch = [&](int frames) {
    for (int i = 0; i < frames; ++i) {
      step();
      if (active("HouseAds/Banner")) ++banner_frames;
    }
  };
  watch(130);  // two watchdog restarts on the hub
  // Settings brings the house interstitial; closing it asks for a banner again.
  tap("Canvas/MainPage/Settings");
  step();
  ASSERT_TRUE(active("HouseAds/Interstitial"));
  tap("HouseAds/Interstitial/Close");
  watch(130);
  tap("Canvas/SettingsPage/Back");
  tap("Canvas/MainPage/Play");
  ASSERT_TRUE(active("Canvas/LevelSelection"));
  watch(130);
  EXPECT_EQ(banner_frames, 0);
}

// With a network banner on screen the watchdog hides the house banner on its 60th frame and
// every 59 frames after; otherwise it restarts it then.
TEST_F(HouseAds, TheWatchdogActsOnFrameSixtyAndEveryFiftyNineFramesAfter) {
  launch_and_download();
  ASSERT_TRUE(engine->scenes().load_now("main_menu"));
  Object& banner = at("HouseAds/Banner");
  step();  // the hub hides the banner as it opens, which also clears the flag
  AdManager::IsBannerOnScreen = true;
  std::vector<int> hidden_on;
  for (int frame = 2; frame <= 200; ++frame) {
    banner.set_active(true);
    step();
    if (!banner.active_self()) hidden_on.push_back(frame);
  }
  EXPECT_THAT(hidden_on, ElementsAre(60, 119, 178));
  AdManager::IsBannerOnScreen = false;
  banner.set_active(false);
  std::vector<int> shown_on;
  for (int frame = 201; frame <= 300; ++frame) {
    step();
    if (banner.active_self() && shown_on.empty()) shown_on.push_back(frame);
  }
  EXPECT_THAT(shown_on, ElementsAre(237));
}

TEST_F(HouseAds, TheMenuIconShowsTheDownloadedIconsAndTheNewGamesButtonTheirStorePages) {
  launch_and_download();
  Get_Data_From_Server& s = server_script();
  ASSERT_TRUE(engine->scenes().load_now("main_menu"));
  step();
  std::set<int> slots;
  int k = 0;
  for (int i = 0; i < 6; ++i) {
    k = icon_slot(drawn_pixels("Canvas/MainPage/GameIcon/Icon"));
    ASSERT_NE(k, 0) << "every icon of the sample sheet arrived";
    slots.insert(k);
    EXPECT_EQ(world().find("Canvas/MainPage/GameIcon/Name")->get_component<Text>()->text,
              s.native_names[k]);
    if (i < 5) step(180);
  }
  EXPECT_GE(slots.size(), 3u);
  tap("Canvas/MainPage/GameIcon");
  EXPECT_EQ(device().opened_urls().back(), s.native_links[k]);

  tap("Canvas/MainPage/NewGames");
  EXPECT_THAT(device().opened_urls().back(),
              AnyOfArray(std::vector<std::string>(s.top_new_games_links.begin() + 1,
                                                  s.top_new_games_links.end())));
}

TEST_F(HouseAds, OfflineTheMenuShowsNoHouseAdsAndWithoutCampaignNewGamesOpensThePublisher) {
  serve("/" + std::string(test::kPackage) + "/compaign.html", "", 500);
  launch(site, returning_player);
  ASSERT_TRUE(run_until([&] { return requested().size() >= 2; }));
  ASSERT_TRUE(engine->scenes().load_now("main_menu"));
  step(2);
  tap("Canvas/MainPage/NewGames");
  EXPECT_EQ(device().opened_urls().back(), links::more_games_link1);
  // The icon has nothing to show: it hides rather than show a blank frame.
  EXPECT_FALSE(active("Canvas/MainPage/GameIcon"));

  device().set_internet_reachable(false);
  ASSERT_TRUE(engine->scenes().load_now("main_menu"));
  step(120);
  EXPECT_FALSE(active("Canvas/MainPage/GameIcon"));
  EXPECT_FALSE(active("Canvas/MainPage/NewGames"));
  EXPECT_FALSE(active("HouseAds/Banner"));
  EXPECT_FALSE(active("HouseAds/Interstitial"));
}

// The weapon stats page shows one of its fixed banners each time it opens; a press opens that
// game's store page under the downloaded store address.
TEST_F(HouseAds, TheWeaponStatsPageShowsOneBannerWhoseTapOpensItsStorePage) {
  launch_and_download();
  ASSERT_TRUE(engine->scenes().load_now("main_menu"));
  step(2);
  const std::string page = "Canvas/Weapon_Upgrade_panel";
  const std::vector<std::pair<std::string, std::string>> banners = {
      {"Banner 1", "com.zorvexpub.arena"},
      {"Banner 2", "com.zorvexpub.drone"},
      {"Banner 3", "com.zorvexpub.brigade"}};
  tap("Canvas/MainPage/Weapons");
  step();
  std::set<std::string> seen;
  for (int visit = 0; visit < 20 && seen.size() < banners.size(); ++visit) {
    SCOPED_TRACE(visit);
    tap("Canvas/Weapon_Selection/Buttons/Stats");
    step();
    ASSERT_TRUE(active(page));
    std::vector<std::pair<std::string, std::string>> shown;
    for (const auto& b : banners)
      if (active(page + "/" + b.first)) shown.push_back(b);
    ASSERT_EQ(shown.size(), 1u) << "one banner on the open page";
    seen.insert(shown[0].first);
    const size_t opened = device().opened_urls().size();
    tap(page + "/" + shown[0].first);
    ASSERT_EQ(device().opened_urls().size(), opened + 1);
    EXPECT_EQ(device().opened_urls().back(), server_script().store_prefix + shown[0].second);
    tap(page + "/Back");
    step();
    EXPECT_FALSE(active(page));
    ASSERT_TRUE(active("Canvas/Weapon_Selection"));
  }
  EXPECT_EQ(seen.size(), banners.size());
}

// Buttons that carry a package id from the scene open that game's store page; an id that is
// no package id opens nothing. The fixed banner set shows one of its pictures at a time.
TEST_F(HouseAds, StoreButtonsOpenTheirPackagesAndTheFixedBannersShowOneAtATime) {
  launch_and_download();
  ASSERT_TRUE(engine->scenes().load_now("main_menu"));
  step();
  Object& page = at("Canvas/MainPage");
  Object& pictures = world().create_object("Fixed banners", &page.transform());
  pictures.set_active(false);
  auto* set = pictures.add_component<custom_banner>();
  std::vector<Object*> banners;
  for (int i = 0; i < 3; ++i) {
    Object& b = world().create_object("Banner " + std::to_string(i), &pictures.transform());
    set->banners.push_back(b.ref());
    banners.push_back(&b);
  }
  pictures.add_component<open_adv_games>();
  auto count_shown = [&] {
    return std::count_if(banners.begin(), banners.end(),
                         [](Object* b) { return b->active_self(); });
  };
  pictures.set_active(true);
  EXPECT_EQ(count_shown(), 0) << "it starts hidden";
  EXPECT_EQ(world().find_with_tag("custom_banner"), &pictures);
  std::set<int> drawn;
  for (int i = 0; i < 30; ++i) {
    world().find_with_tag("custom_banner")->send_message("screen_change");
    EXPECT_EQ(count_shown(), 1);
    for (int k = 0; k < 3; ++k)
      if (banners[k]->active_self()) drawn.insert(k);
  }
  EXPECT_THAT(drawn, ElementsAre(0, 1, 2));

  struct Case {
    const char* id;
    bool opens;
  };
  const std::string prefix = server_script().store_prefix;
  for (const Case c :
       {Case{"com.zorvexpub.arena", true}, Case{"com.zorvex_2.Tanks", true}, Case{"", false},
        Case{"com.x/../../evil", false}, Case{"a b", false}, Case{"com.x&id=other", false}}) {
    SCOPED_TRACE(c.id);
    for (const char* type : {"custom_banner", "open_adv_games"}) {
      const size_t before = device().opened_urls().size();
      world().send_message_to(type, "open_link", std::string(c.id));
      ASSERT_EQ(device().opened_urls().size(), before + (c.opens ? 1 : 0)) << type;
      if (c.opens) {
        EXPECT_EQ(device().opened_urls().back(), prefix + c.id);
      }
    }
  }
  set->more_game_pressed_1();
  EXPECT_EQ(device().opened_urls().back(), links::more_games_link1);
}

}  // namespace
}  // namespace zx
