#pragma once

namespace zx {
class Driver;
// `ad ...` commands of the script driver: what the video-ad network stand-in was asked.
void add_ad_commands(Driver& driver);
}  // namespace zx
