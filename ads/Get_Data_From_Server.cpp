/*
 * Downloads the publisher's campaign and keeps its links, icons and full-screen pictures for the
 * other ad components, which reach it through find(). awake() settles the site, sizes the slot
 * lists and starts the campaign download. A complete campaign text then starts the icon sheet and
 * one interstitial picture. Slots are numbered from 1, with index 0 left unused. Each download is
 * a routine that may outlive this component, so it checks a handle to itself after waiting.
 */
#include "ads/Get_Data_From_Server.h"

#include <array>

#include "ads/campaign_text.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/device/device.h"
#include "platform/storage/profile_store.h"
#include "state/profile_keys.h"

// Numbers the interstitial pictures that arrived successfully. It is static, so the numbering
// carries on across instances.
int Get_Data_From_Server::inst_counter = 0;

namespace {

// A row's position is its account value, so rows must not be reordered. Too few rows would still
// compile but leave null pointers, which cannot be assigned to a string.
struct Account {
  const char* code;
  const char* site;  // ends in "/"; empty: this brand has no site
};

// One row per publisher brand, by account value. Only this game's brand has a site.
constexpr std::array<Account, kAccountCount> kAccounts = {{
    {"ZRVX", "https://publisher.zorvex.example/"},
    {"ZB01", ""},
    {"ZB02", ""},
    {"ZB03", ""},
    {"ZB04", ""},
    {"ZB05", ""},
    {"ZB06", ""},
    {"ZB07", ""},
    {"ZB08", ""},
    {"ZB09", ""},
    {"ZB10", ""},
    {"ZB11", ""},
    {"ZB12", ""},
    {"ZB13", ""},
    {"ZB14", ""},
    {"ZB15", ""},
    {"ZB16", ""},
    {"ZB17", ""},
    {"ZB18", ""},
    {"ZB19", ""},
    {"ZB20", ""},
    {"ZB21", ""},
    {"ZB22", ""},
    {"ZB23", ""},
    {"ZB24", ""},
    {"ZB25", ""},
    {"ZB26", ""},
    {"ZB27", ""},
    {"ZB28", ""},
    {"ZB29", ""},
    {"ZB30", ""},
    {"ZB31", ""},
    {"ZB32", ""},
    {"ZB33", ""},
    {"ZB34", ""},
    {"ZB35", ""},
    {"ZB36", ""},
    {"ZB37", ""},
    {"ZB38", ""},
    {"ZB39", ""},
    {"ZB40", ""},
    {"ZB41", ""},
    {"ZB42", ""},
}};

// Four cells of 128 pixels make one side of 512, giving 16 icons per sheet.
constexpr int kSheetSide = 512;
constexpr int kCell = 128;

bool web_address(const std::string& s) {
  return (s.rfind("http://", 0) == 0 || s.rfind("https://", 0) == 0) && s.size() > 8 &&
         s.back() == '/' && s.find_first_of(" \t\r\n") == std::string::npos;
}

}  // namespace

void Get_Data_From_Server::describe(zx::Describe<Get_Data_From_Server>& d) {
  d.field("MyWebLink", &Get_Data_From_Server::MyWebLink)
      .field("account_is", &Get_Data_From_Server::account_is)
      .field("account_name_is", &Get_Data_From_Server::account_name_is)
      .field("store_prefix", &Get_Data_From_Server::store_prefix)
      .field("LinksGot", &Get_Data_From_Server::LinksGot)
      .field("NativeIconGot", &Get_Data_From_Server::NativeIconGot)
      .field("PreRandVal", &Get_Data_From_Server::PreRandVal)
      .field("native_links", &Get_Data_From_Server::native_links)
      .field("native_names", &Get_Data_From_Server::native_names)
      .field("inst_links", &Get_Data_From_Server::inst_links)
      .field("Selected_inst_links", &Get_Data_From_Server::Selected_inst_links)
      .field("top_new_games_links", &Get_Data_From_Server::top_new_games_links)
      .static_field("inst_counter", &Get_Data_From_Server::inst_counter)
      .op("DownloadNativeGameID", static_cast<void (Get_Data_From_Server::*)()>(
                                      &Get_Data_From_Server::DownloadNativeGameID))
      .op("CallToDownloadNativeIcons", static_cast<void (Get_Data_From_Server::*)()>(
                                           &Get_Data_From_Server::CallToDownloadNativeIcons))
      .op("DownloadInstImage",
          static_cast<void (Get_Data_From_Server::*)()>(&Get_Data_From_Server::DownloadInstImage));
}

void Get_Data_From_Server::awake() {
  object().set_tag("ads_obj");
  // An account outside the table keeps the code and site set in the scene.
  if (account_is >= 0 && account_is < kAccountCount) {
    account_name_is = kAccounts[account_is].code;
    MyWebLink = kAccounts[account_is].site;
  }
  // Runs after the account's own site is filled in, because it may replace it.
  choose_site();
  world().make_persistent(object());
  top_new_games_links.assign(6, {});
  Inst_images.assign(6, {});
  inst_links.assign(6, {});
  Selected_Inst_images.assign(3, {});
  Selected_inst_links.assign(3, {});
  // 17 entries give slots 1 to 16; likewise 6 give 1 to 5 and 3 give 1 and 2. All lists must be
  // sized before the download starts, since its result is written by index.
  native_images.assign(17, {});
  native_links.assign(17, {});
  native_names.assign(17, {});
  DownloadNativeGameID();
}

// The command line's site wins and is kept; else a site kept in the Profile; else the
// account's own.
void Get_Data_From_Server::choose_site() {
  const zx::Web* web = world().service<zx::Web>();
  zx::ProfileStore* profile = world().profile();
  if (web && web_address(web->site_override())) {
    MyWebLink = web->site_override();
    // Saved so that later starts without the command-line option use the same site.
    if (profile) profile->set_string(keys::kPublisherSite, MyWebLink);
  } else if (profile) {
    const std::string kept = profile->get_string(keys::kPublisherSite);
    // The kept value is tested again; one that fails leaves the account's site in place.
    if (web_address(kept)) MyWebLink = kept;
  }
}

std::string Get_Data_From_Server::package_id() const {
  const zx::Device* device = world().service<zx::Device>();
  return device ? device->package_id() : std::string();
}

// The routine is started on the given owner but works on this object's members.
void Get_Data_From_Server::DownloadNativeGameID(zx::Component& owner) {
  owner.start_routine(campaign_download());
}

void Get_Data_From_Server::CallToDownloadNativeIcons(zx::Component& owner) {
  owner.start_routine(icon_download());
}

void Get_Data_From_Server::DownloadInstImage(zx::Component& owner) {
  owner.start_routine(inst_download());
}

std::string Get_Data_From_Server::get_me_random_inst_link() {
  if (top_new_games_links.size() < 2) return {};
  // The upper bound has to be exclusive for the index to be valid: with 6 entries, k must stay
  // within 1 to 5. The link returned is empty if its slot was not filled.
  const int k = world().cosmetic_random().range(1, static_cast<int>(top_new_games_links.size()));
  return top_new_games_links[k];
}

zx::Routine Get_Data_From_Server::campaign_download() {
  zx::Web* web = world().service<zx::Web>();
  if (!web || MyWebLink.empty()) co_return;
  const zx::Ref<Get_Data_From_Server> self = zx::ref_to(*this);
  // The spelling "compaign" is part of the requested path; changing it asks the server for another
  // file.
  zx::WebRequest r = web->get_text(MyWebLink + package_id() + "/compaign.html");
  co_await r.wait();
  // The handle is tested before anything else, because members may be gone after the wait.
  if (!self || !r.ok()) co_return;
  apply_campaign(r.text());
}

// Works in two stages: names and links of the 16 icon slots are taken from any text that parses,
// while interstitial links and picture downloads need a complete one. Slots empty in the text keep
// their earlier values.
bool Get_Data_From_Server::apply_campaign(const std::string& body) {
  const std::optional<CampaignText> c = parse_campaign_text(body);
  if (!c) {
    world().log().warning("campaign text rejected: not a campaign file");
    return false;
  }
  LinksGot = true;
  for (size_t slot = 1; slot <= 16; ++slot) {
    if (c->packages[slot].empty()) continue;
    native_names[slot] = c->names[slot];
    native_links[slot] = store_prefix + c->packages[slot];
  }
  if (!c->complete) return true;
  for (size_t i = 1; i <= 5; ++i) {
    if (c->inst_packages[i].empty()) continue;
    inst_links[i] = store_prefix + c->inst_packages[i];
    top_new_games_links[i] = inst_links[i];
  }
  // Started after the loop above because inst_download() reads inst_links when its picture
  // arrives.
  CallToDownloadNativeIcons();
  DownloadInstImage();
  return true;
}

zx::Routine Get_Data_From_Server::icon_download() {
  zx::Web* web = world().service<zx::Web>();
  if (!web || MyWebLink.empty()) co_return;
  const zx::Ref<Get_Data_From_Server> self = zx::ref_to(*this);
  zx::WebRequest r = web->get_picture(MyWebLink + package_id() + "/ads.jpg");
  co_await r.wait();
  if (!self || !r.ok() || !r.picture()) co_return;
  apply_icon_sheet(*r.picture());
}

bool Get_Data_From_Server::apply_icon_sheet(const zx::WebPicture& sheet) {
  // Larger sheets pass too, and then only the bottom-left 512x512 area is cut. The byte count must
  // match exactly, or the copy below could read past the end.
  if (sheet.width < kSheetSide || sheet.height < kSheetSide ||
      sheet.rgba.size() != static_cast<size_t>(sheet.width) * sheet.height * 4) {
    world().log().warning("icon sheet rejected: " + std::to_string(sheet.width) + "x" +
                          std::to_string(sheet.height) + ", not 512x512");
    return false;
  }
  NativeIconGot = true;
  // Cells counted from the bottom-left corner, filled from the top row down.
  for (int row = 3, slot = 1; row >= 0; --row)
    for (int col = 0; col < 4; ++col, ++slot) {
      auto cell = std::make_shared<zx::WebPicture>();
      cell->width = cell->height = kCell;
      cell->rgba.resize(kCell * kCell * 4);
      // In a sheet 512 high, row 3 starts at picture row 0 and row 0 at 384, so slots 1 to 4 come
      // from the top and 13 to 16 from the bottom.
      const int top = sheet.height - (row * kCell + kCell);  // in picture rows, from the top
      for (int y = 0; y < kCell; ++y) {
        // Slot 6 is row 2, column 1: top is 128, so its first byte lies at (128 * 512 + 128) * 4 =
        // 262656.
        const unsigned char* from =
            &sheet.rgba[(static_cast<size_t>(top + y) * sheet.width + col * kCell) * 4];
        std::copy(from, from + kCell * 4, cell->rgba.begin() + static_cast<size_t>(y) * kCell * 4);
      }
      native_images[slot] = std::move(cell);
    }
  return true;
}

zx::Routine Get_Data_From_Server::inst_download() {
  zx::Web* web = world().service<zx::Web>();
  if (!web) co_return;
  // Drawn again until it differs from the last number, so two requests in a row do not fetch the
  // same picture.
  int k = world().cosmetic_random().range(1, 6);
  while (k == PreRandVal) k = world().cosmetic_random().range(1, 6);
  // Stored before the wait, so a second download started meanwhile already avoids this number.
  PreRandVal = k;
  if (MyWebLink.empty()) co_return;
  const zx::Ref<Get_Data_From_Server> self = zx::ref_to(*this);
  zx::WebRequest r = web->get_picture(MyWebLink + "inst/" + std::to_string(k) + ".jpg");
  co_await r.wait();
  if (!self) co_return;
  if (!r.ok() || !r.picture()) {
    world().log().info("interstitial picture " + std::to_string(k) + ": " + r.error());
    co_return;
  }
  // Slots follow the order of arrival, not of request, and a failed download uses up no number.
  const int c = ++inst_counter;
  // Only the first five arrivals are kept here, and the first two are also offered as the selected
  // ones.
  if (c < 6) Inst_images[c] = r.picture();
  if (c == 1 || c == 2) {
    Selected_Inst_images[c] = Inst_images[c];
    // Links run opposite to picture numbers: picture 2 goes with link 4, and picture 5 with link
    // 1.
    Selected_inst_links[c] = inst_links[6 - k];
  }
}

// Depends on the tag set in awake(); returns null when no object carries it or the tagged object
// lacks this component.
Get_Data_From_Server* Get_Data_From_Server::find(const zx::World& world) {
  zx::Object* ads = world.find_with_tag("ads_obj");
  return ads ? ads->get_component<Get_Data_From_Server>() : nullptr;
}
