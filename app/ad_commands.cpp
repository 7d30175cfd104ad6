#include "app/ad_commands.h"

#include <charconv>
#include <ostream>

#include "app/driver.h"
#include "platform/core/world.h"
#include "platform/device/device.h"
#include "platform/services/analytics.h"
#include "platform/services/video_ad_network.h"

namespace zx {

namespace {

bool parse_count(const std::string& s, int& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size() && out >= 0;
}

// ad ready PLACEMENT yes|no                whether the network has that placement ready
// ad next finished|skipped|failed          how the next shown ad ends (queued in order)
// ad close | ad skip                       the viewer ends the ad on screen
// ad expect consent "true"|"false"|none   the consent the network holds (this run or stored)
// ad expect sent N                         metadata records received this run
// ad expect initialized N                  initialise calls this run
// ad expect shown N                        ads asked to show this run
// ad dump
Driver::Status ad(Driver& d, const Driver::Args& a) {
  auto* net = d.world().service<VideoAdNetwork>();
  if (!net) return Driver::Status::fail("no video-ad network in this world");
  if (a.size() == 1 && a[0].text == "dump") {
    const auto consent = net->stored("gdpr", "consent");
    d.out() << "consent " << (consent ? *consent : "none") << "\nsent "
            << net->metadata_received().size() << "\ninitialized " << net->initialize_calls()
            << "\nshown";
    for (size_t i = 0; i < net->shown().size(); ++i)
      d.out() << " " << net->shown()[i] << ":" << ad_result_name(net->results()[i]);
    d.out() << "\n";
    return {};
  }
  if (a.size() == 3 && a[0].text == "ready") {
    if (a[2].text != "yes" && a[2].text != "no")
      return Driver::Status::fail("ad ready needs a placement, then yes or no");
    net->set_ready(a[1].text, a[2].text == "yes");
    return {};
  }
  if (a.size() == 2 && a[0].text == "next") {
    const auto r = parse_ad_result(a[1].text);
    if (!r) return Driver::Status::fail("ad next needs finished, skipped or failed");
    net->queue_result(*r);
    return {};
  }
  if (a.size() == 1 && (a[0].text == "close" || a[0].text == "skip")) {
    if (!net->showing()) return Driver::Status::fail("no ad is on screen");
    if (a[0].text == "close")
      net->close();
    else
      net->skip();
    return {};
  }
  if (a.size() != 3 || a[0].text != "expect")
    return Driver::Status::fail(
        "usage: ad ready PLACEMENT yes|no, ad next finished|skipped|failed, ad close, ad skip, "
        "ad expect consent VALUE|none, ad expect sent N, ad expect initialized N, "
        "ad expect shown N, ad dump");
  const std::string& what = a[1].text;
  const std::string& want = a[2].text;
  std::string found;
  if (what == "consent") {
    const auto consent = net->stored("gdpr", "consent");
    found = consent ? *consent : "none";
  } else if (what == "sent" || what == "initialized" || what == "shown") {
    int n = 0;
    if (!parse_count(want, n)) return Driver::Status::fail("expected a count, found " + want);
    found = std::to_string(what == "sent"    ? net->metadata_received().size()
                           : what == "shown" ? net->shown().size()
                                             : static_cast<size_t>(net->initialize_calls()));
  } else {
    return Driver::Status::fail("unknown ad check '" + what + "'");
  }
  if (found == want) return {};
  return Driver::Status::fail("expected ad " + what + " " + want + ", found " + found);
}

// net online|offline
Driver::Status net(Driver& d, const Driver::Args& a) {
  auto* device = d.world().service<Device>();
  if (!device) return Driver::Status::fail("no device in this world");
  if (a.size() != 1 || (a[0].text != "online" && a[0].text != "offline"))
    return Driver::Status::fail("net needs online or offline");
  device->set_internet_reachable(a[0].text == "online");
  return {};
}

// date YYYY-MM-DD | date system      the device's UTC day
Driver::Status date(Driver& d, const Driver::Args& a) {
  auto* device = d.world().service<Device>();
  if (!device) return Driver::Status::fail("no device in this world");
  if (a.size() == 1 && a[0].text == "system") {
    device->set_utc_date(std::nullopt);
    return {};
  }
  const auto day = a.size() == 1 ? parse_utc_date(a[0].text) : std::nullopt;
  if (!day) return Driver::Status::fail("date needs a day as YYYY-MM-DD, or system");
  device->set_utc_date(day);
  return {};
}

// analytics expect NAME N    events of that name this run
// analytics dump
Driver::Status analytics(Driver& d, const Driver::Args& a) {
  auto* service = d.world().service<Analytics>();
  if (!service) return Driver::Status::fail("no analytics service in this world");
  if (a.size() == 1 && a[0].text == "dump") {
    for (const AnalyticsEvent& e : service->events()) {
      d.out() << e.name;
      for (const auto& [k, v] : e.params) d.out() << " " << k << "=" << v;
      d.out() << "\n";
    }
    return {};
  }
  int n = 0;
  if (a.size() != 3 || a[0].text != "expect" || !parse_count(a[2].text, n))
    return Driver::Status::fail("usage: analytics expect NAME N, analytics dump");
  const int found = service->count(a[1].text);
  if (found == n) return {};
  return Driver::Status::fail("expected " + std::to_string(n) + " analytics events " + a[1].text +
                              ", found " + std::to_string(found));
}

}  // namespace

void add_ad_commands(Driver& driver) {
  driver.add_command("ad", ad);
  driver.add_command("net", net);
  driver.add_command("date", date);
  driver.add_command("analytics", analytics);
}

}  // namespace zx
