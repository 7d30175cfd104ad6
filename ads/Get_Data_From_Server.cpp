#include "ads/Get_Data_From_Server.h"

#include "platform/core/object.h"
#include "platform/core/world.h"

void Get_Data_From_Server::describe(zx::Describe<Get_Data_From_Server>& d) {
  d.field("MyWebLink", &Get_Data_From_Server::MyWebLink)
      .field("account_name_is", &Get_Data_From_Server::account_name_is);
}

void Get_Data_From_Server::awake() {
  object().set_tag("ads_obj");
  world().make_persistent(object());
}

Get_Data_From_Server* Get_Data_From_Server::find(const zx::World& world) {
  zx::Object* ads = world.find_with_tag("ads_obj");
  return ads ? ads->get_component<Get_Data_From_Server>() : nullptr;
}
