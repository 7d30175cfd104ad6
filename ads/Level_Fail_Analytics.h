#pragma once

#include "platform/scene/describe.h"

class Get_Data_From_Server;

// Reports each failure of the first five levels with that level's running fail count.
class Level_Fail_Analytics : public zx::Component {
  ZX_COMPONENT(Level_Fail_Analytics)
 public:
  static constexpr int kLastCountedLevel = 5;
  zx::Ref<Get_Data_From_Server> server_script;
  void start() override;
};
