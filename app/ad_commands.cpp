#include "app/ad_commands.h"

#include <charconv>
#include <ostream>

#include "app/driver.h"
#include "platform/core/world.h"
#include "platform/services/video_ad_network.h"

namespace zx {

namespace {

bool parse_count(const std::string& s, int& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size() && out >= 0;
}

// ad expect consent "true"|"false"|none   the consent the network holds (this run or stored)
// ad expect sent N                         metadata records received this run
// ad expect initialized N                  initialise calls this run
// ad dump
Driver::Status ad(Driver& d, const Driver::Args& a) {
  auto* net = d.world().service<VideoAdNetwork>();
  if (!net) return Driver::Status::fail("no video-ad network in this world");
  if (a.size() == 1 && a[0].text == "dump") {
    const auto consent = net->stored("gdpr", "consent");
    d.out() << "consent " << (consent ? *consent : "none") << "\nsent "
            << net->metadata_received().size() << "\ninitialized " << net->initialize_calls()
            << "\n";
    return {};
  }
  if (a.size() != 3 || a[0].text != "expect")
    return Driver::Status::fail(
        "usage: ad expect consent VALUE|none, ad expect sent N, "
        "ad expect initialized N, ad dump");
  const std::string& what = a[1].text;
  const std::string& want = a[2].text;
  std::string found;
  if (what == "consent") {
    const auto consent = net->stored("gdpr", "consent");
    found = consent ? *consent : "none";
  } else if (what == "sent" || what == "initialized") {
    int n = 0;
    if (!parse_count(want, n)) return Driver::Status::fail("expected a count, found " + want);
    found = std::to_string(what == "sent" ? net->metadata_received().size()
                                          : static_cast<size_t>(net->initialize_calls()));
  } else {
    return Driver::Status::fail("unknown ad check '" + what + "'");
  }
  if (found == want) return {};
  return Driver::Status::fail("expected ad " + what + " " + want + ", found " + found);
}

}  // namespace

void add_ad_commands(Driver& driver) {
  driver.add_command("ad", ad);
}

}  // namespace zx
