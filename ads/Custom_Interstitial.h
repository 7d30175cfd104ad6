#pragma once

#include <string>
#include <vector>

#include "ads/AdManager.h"
#include "ads/Get_Data_From_Server.h"
#include "platform/scene/describe.h"
#include "platform/ui/image.h"
#include "platform/ui/raw_image.h"

// The publisher's own full-screen ad: one of the downloaded pictures (or the scene's own)
// with its store link, shown when the ad manager has no network ad. Closing it asks for the
// banner that fits the screen behind it.
class Custom_Interstitial : public zx::Component {
  ZX_COMPONENT(Custom_Interstitial)
 public:
  bool IsInGame = false;
  zx::Ref<zx::Object> LevelStartPanel;
  zx::Ref<zx::Object> PausePanel;
  zx::Ref<zx::Object> VictoryPanel;
  zx::Ref<zx::Object> FailPanel;
  zx::Ref<zx::Object> TimerImageObj;
  zx::Ref<zx::RawImage> inst_bg;
  std::vector<zx::Picture> inst_images = std::vector<zx::Picture>(6);
  std::vector<std::string> links = std::vector<std::string>(6);
  zx::Ref<Get_Data_From_Server> server_obj;
  zx::Ref<zx::Object> ads_obj;
  std::string SelectedLink;
  // The ad network's privacy page, opened by the privacy button.
  std::string privacy_policy_link = "https://ads.zorvex.example/privacy";

  static bool custom_ins_started;
  static void reset_session() { custom_ins_started = false; }

  void awake() override;
  void on_enable() override;
  void on_disable() override;
  void start() override;

  void Show_Custom_Interstitial();
  void open_game();
  void UI_Close_btn();
  void open_privacy();
  void close_btn();
  // How many times it opened (the ad manager does not count house ads).
  int shown() const { return shown_; }

 private:
  void find_server();
  int banner_for_screen() const;

  AdCallbackList::Id subscription_ = 0;
  int shown_ = 0;
};
