#pragma once

#include <string>

#include "platform/scene/describe.h"
#include "platform/ui/ui_fields.h"

// The addresses behind the rate, more-games and privacy buttons: statics that every screen
// opens, set from this component's settings for the platform the build is for.
class links : public zx::Component {
  ZX_COMPONENT(links)
 public:
  enum class game_for { android = 0, amazon = 1 };

  game_for plate_form = game_for::android;
  std::string android_app_link =
      "https://store.zorvex.example/store/apps/details?id=com.zorvex.robots";
  std::string android_more_games = "https://store.zorvex.example/store/apps/dev?id=zorvex";
  std::string ios_rate_app;
  std::string ios_more_app;
  std::string amazon_app_link = "amzn://apps/android?p=com.zorvex.robots";
  std::string amazon_more_games = "amzn://apps/android?s=zorvex";

  static std::string more_games_link;
  static std::string more_games_link1;
  static std::string rate_us_link;
  static std::string privacy_link;

  static void reset_session();

  void awake() override;
  void start() override;

 private:
  void set_links(bool at_creation);
};

template <>
struct zx::FieldCodec<links::game_for> : zx::BoundedEnumCodec<links::game_for, 2> {};
