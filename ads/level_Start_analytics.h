#pragma once

#include "platform/scene/describe.h"

class Get_Data_From_Server;

// Reports the first start of each level, in level order, once per installation.
class level_Start_analytics : public zx::Component {
  ZX_COMPONENT(level_Start_analytics)
 public:
  zx::Ref<Get_Data_From_Server> server_script;
  void start() override;
};
