#include "ads/links.h"

std::string links::more_games_link;
std::string links::more_games_link1;
std::string links::rate_us_link;
std::string links::privacy_link;

void links::describe(zx::Describe<links>& d) {
  d.static_field("more_games_link", &more_games_link)
      .static_field("more_games_link1", &more_games_link1)
      .static_field("rate_us_link", &rate_us_link)
      .static_field("privacy_link", &privacy_link);
}

void links::reset_session() {
  more_games_link.clear();
  more_games_link1.clear();
  rate_us_link.clear();
  privacy_link.clear();
}
