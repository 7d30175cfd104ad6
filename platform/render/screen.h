#pragma once

namespace zx {

enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, Auto };

// The display the game draws to. Headless runs keep a phone-like landscape screen; the desktop
// window writes its real size here. Sizes are in pixels.
class Screen {
 public:
  // Values of sleep_timeout besides a number of seconds.
  static constexpr int kNeverSleep = -1;
  static constexpr int kSystemSleep = -2;

  int width() const { return width_; }
  int height() const { return height_; }
  float aspect() const { return static_cast<float>(width_) / static_cast<float>(height_); }
  // Sizes below one pixel are raised to one, so the aspect is always defined.
  void set_size(int width, int height);

  float dpi() const { return dpi_; }
  void set_dpi(float dpi) { dpi_ = dpi > 0.f ? dpi : dpi_; }

  ScreenOrientation orientation() const { return orientation_; }
  // A fixed orientation turns the screen like a phone: switching between portrait and
  // landscape swaps width and height. Auto keeps the current size.
  void set_orientation(ScreenOrientation orientation);

  // Which orientations Auto may turn to; read by the desktop loop and the phone builds.
  bool autorotate_to_portrait = true;
  bool autorotate_to_portrait_upside_down = false;
  bool autorotate_to_landscape_left = true;
  bool autorotate_to_landscape_right = true;

  // Seconds without input before the device may sleep, or kNeverSleep / kSystemSleep.
  int sleep_timeout = kSystemSleep;
  // Frames per second the desktop loop aims for; below 1 lets the platform decide.
  int target_frame_rate = -1;

 private:
  int width_ = 1280;
  int height_ = 720;
  float dpi_ = 96.f;
  ScreenOrientation orientation_ = ScreenOrientation::LandscapeLeft;
};

}  // namespace zx
