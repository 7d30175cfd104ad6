/*
 * Points one button at either the rating page or the publisher's other games, depending on the
 * stored answer to the rating question. Setup runs on enable and again on start, which does no
 * harm because it replaces state and adds nothing.
 */
#include "ads/rate_us_check.h"

#include "ads/house_ads.h"
#include "ads/links.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/storage/profile_store.h"
#include "platform/ui/button.h"
#include "state/profile_keys.h"

namespace {

int rate_answer(zx::World& world) {
  // Both a missing profile and a missing answer give -1. Only 0 means no, so an undecided player
  // gets the rating page.
  const zx::ProfileStore* p = world.profile();
  return p ? p->get_int(keys::kYesNoRateUs, -1) : -1;
}

}  // namespace

void rate_us_check::describe(zx::Describe<rate_us_check>& d) {
  d.field("icon", &rate_us_check::icon)
      .field("more_Games", &rate_us_check::more_Games)
      .op("Do_Rate_Us_Things", &rate_us_check::Do_Rate_Us_Things)
      .op("call_listner", &rate_us_check::call_listner);
}

void rate_us_check::on_enable() {
  Do_Rate_Us_Things();
}

void rate_us_check::start() {
  Do_Rate_Us_Things();
}

void rate_us_check::Do_Rate_Us_Things() {
  const int answer = rate_answer(world());
  // The button's only handler; a button missing from the object is skipped.
  if (auto* button = object().get_component<zx::Button>()) {
    zx::Binding listener;
    listener.target = object().ref();
    listener.operation = "call_listner";
    // Assigning a one-entry list, not appending, keeps a second run from making one press open two
    // pages.
    button->on_click = {listener};
  }
  if (answer == 0 && icon && more_Games) icon->sprite = more_Games;
}

void rate_us_check::call_listner() {
  // The answer is read again at the press, so one stored after the button was set up counts.
  house_ads::open(world(),
                  rate_answer(world()) != 0 ? links::rate_us_link : links::more_games_link);
}
