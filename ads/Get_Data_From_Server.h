#pragma once

#include <string>

#include "platform/scene/describe.h"

// The publisher account this build belongs to, on the persistent ad object: its short code
// heads every analytics event name. The ad object finds the rest of the game through the tag
// this component gives it. (The cross-promotion downloads join it with the house ads.)
class Get_Data_From_Server : public zx::Component {
  ZX_COMPONENT(Get_Data_From_Server)
 public:
  std::string MyWebLink;
  std::string account_name_is;

  void awake() override;

  // The downloader on the object tagged "ads_obj", if there is one.
  static Get_Data_From_Server* find(const zx::World& world);
};
