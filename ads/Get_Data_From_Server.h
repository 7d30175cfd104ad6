#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/scene/describe.h"
#include "platform/web/web.h"

// The publisher accounts a build may belong to. Their codes and sites are in the account
// table of Get_Data_From_Server.cpp.
enum class account { zorvex = 0 };
inline constexpr int kAccountCount = 43;

// The store's app-details address; a game's page is this followed by its package id.
inline constexpr const char* kStorePrefix = "https://store.zorvex.example/store/apps/details?id=";

// A picture of the house ads: downloaded pixels, kept in memory only.
using HousePicture = std::shared_ptr<const zx::WebPicture>;

// On the persistent ad object: downloads the publisher's campaign text, icon sheet and
// interstitial pictures at start-up and keeps them for the run. The rest of the game finds it
// through the tag "ads_obj" that it gives its object.
class Get_Data_From_Server : public zx::Component {
  ZX_COMPONENT(Get_Data_From_Server)
 public:
  std::string MyWebLink;
  std::vector<std::string> top_new_games_links;
  std::vector<HousePicture> Inst_images;
  std::vector<HousePicture> Selected_Inst_images;
  std::vector<std::string> Selected_inst_links;
  std::vector<std::string> inst_links;
  int account_is = 0;
  std::vector<std::string> native_links;
  std::vector<std::string> native_names;
  std::vector<HousePicture> native_images;
  std::string account_name_is;
  bool LinksGot = false;
  bool NativeIconGot = false;
  int PreRandVal = -1;
  std::string store_prefix = kStorePrefix;

  static int inst_counter;
  static void reset_session() { inst_counter = 0; }

  void awake() override;

  void DownloadNativeGameID() { DownloadNativeGameID(*this); }
  void CallToDownloadNativeIcons() { CallToDownloadNativeIcons(*this); }
  void DownloadInstImage() { DownloadInstImage(*this); }
  // The same downloads run as routines of another component (ServerCalling), ending with it.
  void DownloadNativeGameID(zx::Component& owner);
  void CallToDownloadNativeIcons(zx::Component& owner);
  void DownloadInstImage(zx::Component& owner);
  std::string get_me_random_inst_link();

  // What the campaign text held, into the lists; false (nothing changed) when it was not one.
  bool apply_campaign(const std::string& body);
  // Cuts the 4x4 icons out of a sheet; false (nothing changed) when it is too small.
  bool apply_icon_sheet(const zx::WebPicture& sheet);

  // The downloader on the object tagged "ads_obj", if there is one.
  static Get_Data_From_Server* find(const zx::World& world);

 private:
  zx::Routine campaign_download();
  zx::Routine icon_download();
  zx::Routine inst_download();
  std::string package_id() const;
  void choose_site();
};
