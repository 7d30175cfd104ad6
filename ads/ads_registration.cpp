#include "ads/ads_registration.h"

#include "ads/AdManager.h"
#include "ads/Ads_Count_Analytics.h"
#include "ads/GeoData.h"
#include "ads/Get_Data_From_Server.h"
#include "ads/Level_Fail_Analytics.h"
#include "ads/ServerCalling.h"
#include "ads/VidnetAds.h"
#include "ads/house_ad_placeholder.h"
#include "ads/level_Start_analytics.h"
#include "ads/level_complete_analytics.h"
#include "ads/links.h"
#include "ads/read_date.h"
#include "ads/read_date_starter.h"
#include "ads/reward_video_interface.h"

void register_ads_components(zx::Registry& r) {
  r.add<AdManager>();
  r.add<VidnetAds>();
  r.add<read_date>();
  r.add<read_date_starter>();
  r.add<Get_Data_From_Server>();
  r.add<GeoData>();
  r.add<ServerCalling>();
  r.add<Ads_Count_Analytics>();
  r.add<house_ad_placeholder>();
  r.add<reward_video_interface>();
  r.add<level_Start_analytics>();
  r.add<level_complete_analytics>();
  r.add<Level_Fail_Analytics>();
  r.add<links>();
}
