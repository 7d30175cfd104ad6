#pragma once

#include <string>
#include <vector>

#include "ads/Get_Data_From_Server.h"
#include "platform/scene/describe.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

// A game icon of the publisher's on a menu page, another one every 3 s; pressing it opens
// that game's store page. It stops on a slot that has no icon.
class native_icon_ad : public zx::Component {
  ZX_COMPONENT(native_icon_ad)
 public:
  bool server_games_off = false;
  zx::Ref<zx::Image> icon;
  zx::Ref<zx::Text> game_name;
  std::vector<zx::Picture> game_images = std::vector<zx::Picture>(17);
  std::vector<std::string> game_names = std::vector<std::string>(17);
  std::vector<std::string> games_links = std::vector<std::string>(17);
  zx::Ref<Get_Data_From_Server> server_script;
  int rand = 0;
  // The ad network's privacy page, opened by the sponsored mark.
  std::string privacy_policy_link = "https://ads.zorvex.example/privacy";

  void on_enable() override;
  void on_disable() override;

  void open_link();
  void open_sponsored_link();

 private:
  zx::Routine rotation();

  zx::RoutineId rotation_;
};
