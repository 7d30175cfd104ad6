/*
 * Paints an opaque full-window ImGui page while the network has an ad showing, and draws nothing
 * otherwise. It keeps no state of its own: each frame it reads the placement and remaining time
 * from the network and passes button presses back as close or skip.
 */
#include "platform/services/desktop/video_ad_screen.h"

#include <imgui.h>

#include <cmath>
#include <string>

#include "platform/services/video_ad_network.h"

namespace zx {

void draw_video_ad_screen(VideoAdNetwork& network, float scale) {
  const auto& showing = network.showing();
  if (!showing) return;
  const ImVec2 size = ImGui::GetIO().DisplaySize;
  ImGui::SetNextWindowPos(ImVec2(0.f, 0.f), ImGuiCond_Always);
  ImGui::SetNextWindowSize(size, ImGuiCond_Always);
  ImGui::SetNextWindowBgAlpha(1.f);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0.06f, 0.07f, 0.10f, 1.f));
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                 ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoNav;
  if (ImGui::Begin("##video_ad", nullptr, flags)) {
    const float margin = 20.f * scale;
    const ImVec2 button(140.f * scale, 48.f * scale);
    ImGui::SetCursorPos(ImVec2(size.x - button.x - margin, margin));
    if (ImGui::Button("Close", button)) network.close();

    const double left = network.seconds_left();
    const std::string title = "Video ad";
    const std::string placement = "placement: " + showing->placement;
    // Rounded up, so 4.2 seconds left reads 5 and the last fraction of a second still reads 1, not
    // 0.
    const std::string countdown =
        left > 0 ? "ends in " + std::to_string(static_cast<int>(std::ceil(left))) + " s"
                 : "finished: close to go back to the game";
    // CalcTextSize measures at the current font scale, so the scale is set before measuring. In a
    // window 1280 wide, a title 200 wide starts at 540.
    ImGui::SetWindowFontScale(2.5f);
    const ImVec2 t = ImGui::CalcTextSize(title.c_str());
    ImGui::SetCursorPos(ImVec2((size.x - t.x) * 0.5f, size.y * 0.35f));
    ImGui::TextUnformatted(title.c_str());
    ImGui::SetWindowFontScale(1.4f);
    for (const std::string* line : {&placement, &countdown}) {
      const ImVec2 l = ImGui::CalcTextSize(line->c_str());
      ImGui::SetCursorPosX((size.x - l.x) * 0.5f);
      ImGui::TextUnformatted(line->c_str());
    }
    ImGui::SetWindowFontScale(1.f);
    if (left > 0) {
      ImGui::SetCursorPos(ImVec2(size.x - button.x - margin, size.y - button.y - margin));
      if (ImGui::Button("Skip", button)) network.skip();
    }
  }
  // ImGui requires End even when Begin returned false, and the pop balances the colour pushed
  // before Begin.
  ImGui::End();
  ImGui::PopStyleColor();
}

}  // namespace zx
