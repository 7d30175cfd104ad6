#pragma once

namespace zx {
class Driver;
// `ad`, `net`, `date` and `analytics` commands of the script driver: what the video-ad
// network and analytics stand-ins were asked, and the network, day and ad answers to script.
void add_ad_commands(Driver& driver);
}  // namespace zx
