#pragma once

#include "ads/Get_Data_From_Server.h"
#include "platform/scene/describe.h"

// A button that opens the store page of one of the newest games on the interstitial
// pictures, or the publisher's page before the campaign text arrived.
class Top_new_games : public zx::Component {
  ZX_COMPONENT(Top_new_games)
 public:
  zx::Ref<Get_Data_From_Server> server_script;

  void start() override;
  void open_top_new_game();
};
