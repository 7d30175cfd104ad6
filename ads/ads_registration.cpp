/*
 * Makes the ad components known to the registry it is given, with one add call per class. The
 * function keeps no state of its own and hands nothing back; its whole effect is on the registry.
 * The class is the template argument of each call, which is why the headers of the components are
 * included here.
 */
#include "ads/ads_registration.h"

#include "ads/AdManager.h"
#include "ads/Ads_Count_Analytics.h"
#include "ads/BannerHandlerScript.h"
#include "ads/Custom_Interstitial.h"
#include "ads/GeoData.h"
#include "ads/Get_Data_From_Server.h"
#include "ads/Level_Fail_Analytics.h"
#include "ads/ServerCalling.h"
#include "ads/Share.h"
#include "ads/Top_new_games.h"
#include "ads/VidnetAds.h"
#include "ads/custom_banner.h"
#include "ads/custom_banner_timer.h"
#include "ads/i_button_listner_script.h"
#include "ads/level_Start_analytics.h"
#include "ads/level_complete_analytics.h"
#include "ads/links.h"
#include "ads/native_icon_ad.h"
#include "ads/open_adv_games.h"
#include "ads/rate_us_check.h"
#include "ads/rate_us_panel.h"
#include "ads/read_date.h"
#include "ads/read_date_starter.h"
#include "ads/reward_video_interface.h"

// A new component of this group needs both its include above and an add line here. No call uses
// the result of another.
void register_ads_components(zx::Registry& r) {
  r.add<AdManager>();
  r.add<VidnetAds>();
  r.add<read_date>();
  r.add<read_date_starter>();
  r.add<Get_Data_From_Server>();
  r.add<GeoData>();
  r.add<ServerCalling>();
  r.add<Ads_Count_Analytics>();
  r.add<Custom_Interstitial>();
  r.add<custom_banner_timer>();
  r.add<BannerHandlerScript>();
  r.add<native_icon_ad>();
  r.add<custom_banner>();
  r.add<Top_new_games>();
  r.add<open_adv_games>();
  r.add<Share>();
  r.add<rate_us_check>();
  r.add<rate_us_panel>();
  r.add<i_button_listner_script>();
  r.add<reward_video_interface>();
  r.add<level_Start_analytics>();
  r.add<level_complete_analytics>();
  r.add<Level_Fail_Analytics>();
  r.add<links>();
}
