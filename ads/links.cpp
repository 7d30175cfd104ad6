/*
 * Copies the addresses set on the component into statics that outlive it, choosing the Amazon or
 * the Android pair by plate_form. The copy runs twice, in awake and again in start, and the last
 * component to run decides what the buttons open. The privacy address is not part of that choice.
 */
#include "ads/links.h"

namespace {
constexpr const char* kDeveloperPage = "https://store.zorvex.example/store/apps/dev?id=zorvex";
constexpr const char* kPrivacyPage = "https://publisher.zorvex.example/privacy";
}  // namespace

std::string links::more_games_link;
std::string links::more_games_link1 = kDeveloperPage;
std::string links::rate_us_link;
std::string links::privacy_link = kPrivacyPage;

void links::describe(zx::Describe<links>& d) {
  d.field("plate_form", &links::plate_form)
      .field("android_app_link", &links::android_app_link)
      .field("android_more_games", &links::android_more_games)
      .field("ios_rate_app", &links::ios_rate_app)
      .field("ios_more_app", &links::ios_more_app)
      .field("amazon_app_link", &links::amazon_app_link)
      .field("amazon_more_games", &links::amazon_more_games)
      .static_field("more_games_link", &more_games_link)
      .static_field("more_games_link1", &more_games_link1)
      .static_field("rate_us_link", &rate_us_link)
      .static_field("privacy_link", &privacy_link);
}

// Statics keep their values when the component goes away, so this puts back the same values they
// are initialised with.
void links::reset_session() {
  more_games_link.clear();
  more_games_link1 = kDeveloperPage;
  rate_us_link.clear();
  privacy_link = kPrivacyPage;
}

void links::awake() {
  set_links(true);
}

void links::start() {
  // Passing false leaves more_games_link1 alone, so a value written to it between awake and start
  // survives.
  set_links(false);
}

// The game runs on no phone store of Apple's here, so the App Store branch never applies.
void links::set_links(bool at_creation) {
  if (plate_form == game_for::amazon) {
    rate_us_link = amazon_app_link;
    more_games_link = amazon_more_games;
  } else {
    rate_us_link = android_app_link;
    more_games_link = android_more_games;
    if (at_creation) more_games_link1 = android_more_games;
  }
}
