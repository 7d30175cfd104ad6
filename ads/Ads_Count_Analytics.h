#pragma once

#include <string>

#include "platform/scene/describe.h"

class Get_Data_From_Server;

// Reports every network ad shown, numbered by a counter per ad type kept in the Profile.
class Ads_Count_Analytics : public zx::Component {
  ZX_COMPONENT(Ads_Count_Analytics)
 public:
  zx::Ref<Get_Data_From_Server> server_script;

  void start() override;
  void Push_Ad_Data(const std::string& Ad_is);
};
