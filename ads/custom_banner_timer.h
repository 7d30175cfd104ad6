#pragma once

#include <string>
#include <vector>

#include "ads/AdManager.h"
#include "ads/Get_Data_From_Server.h"
#include "platform/scene/describe.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

// The house banner: a strip with one of the publisher's games, icon and name, drawn anew
// every 3 s while the ad manager wants a banner. Pressing it opens that game's store page.
class custom_banner_timer : public zx::Component {
  ZX_COMPONENT(custom_banner_timer)
 public:
  zx::Ref<zx::Object> banner_obj;
  zx::Ref<zx::Image> icon;
  zx::Ref<zx::Text> game_name;
  std::vector<zx::Picture> game_images = std::vector<zx::Picture>(17);
  std::vector<std::string> game_names = std::vector<std::string>(17);
  std::vector<std::string> games_links = std::vector<std::string>(17);
  int rand = 0;
  zx::Ref<Get_Data_From_Server> server_script;
  zx::Ref<zx::Object> ads_obj;

  void awake() override;
  void on_enable() override;
  void on_disable() override;
  void start() override;

  void on_btn_banner();
  void close_btn_banner();
  void open_link();

 private:
  zx::Routine rotation();

  AdCallbackList::Id on_hide_ = 0, on_show_ = 0;
  zx::RoutineId rotation_;
};
