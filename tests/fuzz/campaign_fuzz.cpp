// libFuzzer target: the campaign text and the geolocation answer come from the network, so
// no body may crash their parsers or break what they promise.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ads/campaign_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  if (const auto c = parse_campaign_text(body)) {
    for (size_t slot = 1; slot <= 16; ++slot) {
      if (!c->packages[slot].empty() && !usable_package_id(c->packages[slot])) std::abort();
      if (c->names[slot].size() > kCampaignNameMax) std::abort();
    }
    for (size_t i = 1; i <= 5; ++i)
      if (!c->inst_packages[i].empty() && !usable_package_id(c->inst_packages[i])) std::abort();
  }
  if (const auto country = parse_geo_answer(body))
    if (country->empty() || country->size() > 64) std::abort();
  return 0;
}
