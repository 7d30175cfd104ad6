#pragma once

#include "ads/Get_Data_From_Server.h"
#include "platform/scene/describe.h"

// Placed in later scenes: tries again the downloads that have not arrived yet. The retries
// run as its own routines, so they end with its scene.
class ServerCalling : public zx::Component {
  ZX_COMPONENT(ServerCalling)
 public:
  zx::Ref<Get_Data_From_Server> server_script;

  void awake() override;
  void on_enable() override;
  void start() override;
};
