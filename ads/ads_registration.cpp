#include "ads/ads_registration.h"

#include "ads/AdManager.h"
#include "ads/VidnetAds.h"
#include "ads/links.h"

void register_ads_components(zx::Registry& r) {
  r.add<AdManager>();
  r.add<VidnetAds>();
  r.add<links>();
}
