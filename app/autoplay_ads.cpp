#include "app/autoplay.h"
#include "platform/core/world.h"
#include "platform/services/video_ad_network.h"

namespace zx {

namespace {
// Frames given to a watched video's end to reach the page (the network answers a frame later).
constexpr long long kAfterVideoFrames = 3;
}  // namespace

bool Autoplay::offers_done() {
  auto* net = world_.service<VideoAdNetwork>();
  // An ad on screen is sat through; where the window waits for a thumb, it is closed once
  // it has played out.
  if (net && net->showing()) {
    if (net->seconds_left() <= 0) net->close();
    return false;
  }
  // A house ad over the page is closed first, as a player would, and a rating question
  // standing over the offer is answered as the way back to the menu answers it.
  if (press_button("close_interstitial")) return false;
  if (!offer_taken_ && press_button("yes_or_no", 0)) return false;
  if (!offer_taken_) {
    if (!press_button("double_coins_pressed")) return true;
    offer_taken_ = true;
    offer_frames_ = 0;
    return false;
  }
  if (++offer_frames_ < kAfterVideoFrames) return false;
  // The note of the doubled coins is acknowledged, so the page's own buttons are free again.
  press_button("ok_pressed_doubled");
  return true;
}

}  // namespace zx
