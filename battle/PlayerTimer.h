#pragma once

#include <string>
#include <vector>

#include "platform/scene/describe.h"

namespace zx {
class AudioSource;
class Text;
}  // namespace zx
class FPSPlayer;

// The survival countdown on the player object: minutes and seconds, then a large seconds-only
// display with ticking for the last 10 seconds, and at zero the battle is won.
class PlayerTimer : public zx::Component {
  ZX_COMPONENT(PlayerTimer)
 public:
  static constexpr float kLastSeconds = 10.f;
  static zx::Ref<PlayerTimer> instance;

  std::vector<zx::Ref<zx::Object>> ItemsToDisable;
  std::vector<zx::Ref<zx::Object>> ItemsToEnable;
  zx::Ref<zx::AudioSource> _AudioSource;
  bool SurvivalMode = false;
  zx::Ref<zx::Text> _Time;  // its first child is the frame shown with it
  zx::Ref<zx::Text> _LastCountDownTime;
  float maxTime = 180.f;
  float RemainingTime = 0.f;
  bool Start_Timer = false;
  zx::Ref<FPSPlayer> player;

  static void reset_session() { instance.reset(); }

  void awake() override;
  void start() override;
  void update() override;

  void DisplayTime(float timeToDisplay);

  // "mm:ss" of a time in seconds; negative times read as 0.
  static std::string minutes_and_seconds(float t);
  // "ss": the whole seconds within the minute; negative times read as 0.
  static std::string seconds_only(float t);

 private:
  void show_survival_items(bool survival);
  void time_up();
  void hide_displays();
  void show_minutes(bool on);
  void show_last_seconds(bool on);
};
