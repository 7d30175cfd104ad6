#pragma once

#include "platform/scene/describe.h"

class Get_Data_From_Server;

// Reports a won battle on the furthest level reached: its level number is at least the
// "levels_unlocked" of the moment the battle began (the victory itself raises it before this
// reports). A defeat, or a replay of an earlier level, sends nothing.
class level_complete_analytics : public zx::Component {
  ZX_COMPONENT(level_complete_analytics)
 public:
  zx::Ref<Get_Data_From_Server> server_script;
  void start() override;
  void push_level_complete_data(int level_no);
};
