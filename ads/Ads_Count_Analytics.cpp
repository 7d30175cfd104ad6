/*
 * Turns an ad type into an analytics event named after the publisher account and keeps a running
 * count per type in the profile.
 */
#include "ads/Ads_Count_Analytics.h"

#include "ads/Get_Data_From_Server.h"
#include "ads/analytics_events.h"
#include "platform/core/world.h"
#include "platform/storage/profile_store.h"
#include "state/profile_keys.h"

void Ads_Count_Analytics::describe(zx::Describe<Ads_Count_Analytics>& d) {
  d.field("server_script", &Ads_Count_Analytics::server_script)
      .op("Push_Ad_Data", &Ads_Count_Analytics::Push_Ad_Data);
}

void Ads_Count_Analytics::start() {
  if (Get_Data_From_Server* s = Get_Data_From_Server::find(world())) server_script = zx::ref_to(*s);
}

void Ads_Count_Analytics::Push_Ad_Data(const std::string& Ad_is) {
  // Tried again here because the server component may not have existed yet when start() ran.
  if (!server_script)
    if (Get_Data_From_Server* s = Get_Data_From_Server::find(world()))
      server_script = zx::ref_to(*s);
  const char* suffix = nullptr;
  const char* key = nullptr;
  if (Ad_is == "admob") {
    suffix = "_For_Admob";
    key = keys::kAdmobAdCount;
  } else if (Ad_is == "vidnet") {
    suffix = "_For_Vidnet";
    key = keys::kVidnetAdCount;
  } else if (Ad_is == "home") {
    suffix = "_For_Home";
    key = keys::kHomeAdCount;
  } else if (Ad_is == "reward") {
    suffix = "_For_Reward";
    key = keys::kRewardAdCount;
  } else {
    // An unknown type is ignored before any event or counter is touched.
    return;
  }
  // Without the account there is no event name: nothing is sent and nothing counted.
  if (!server_script) return;
  zx::ProfileStore* p = world().profile();
  const int n = p ? p->get_int(key, 0) : 0;
  // Sends the count from before this ad: the first one reports 0 and then stores 1. Without a
  // profile, each event reports 0 and nothing is stored.
  analytics_events::send(world(), server_script->account_name_is + suffix, "_Ad_count", n);
  if (p) p->set_int(key, n + 1);
}
