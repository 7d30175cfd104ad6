#pragma once

namespace zx {

class VideoAdNetwork;

// The desktop's picture of a video ad on screen: a full-screen placeholder that counts down
// the ad's playing time, with a skip button while it plays and a close button. Draws inside
// an ImGui frame, over everything else, and takes every pointer event while it shows.
void draw_video_ad_screen(VideoAdNetwork& network, float scale);

}  // namespace zx
