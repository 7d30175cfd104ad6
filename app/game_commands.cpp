/*
 * Driver commands that act on the engine's services as a player's hands would. Each handler checks
 * its arguments, looks up the service in the driver's world, makes one call and returns a Status:
 * a default one for success, or a failure with the text to show. The service is looked up again
 * for each command, so a world without it gives an error message and not a crash.
 */
#include "app/game_commands.h"

#include <charconv>

#include "app/ad_commands.h"
#include "app/driver.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/ui/ui_events.h"

namespace zx {

namespace {

template <class T>
bool parse_number(const std::string& s, T& out) {
  // The whole text must be a number: `12px` stops early and is refused, and so is an empty word.
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size() && !s.empty();
}

// tap SELECTOR: a real press and release at the centre of the object, through the UI events.
Driver::Status tap(Driver& d, const Driver::Args& a) {
  if (a.size() != 1) return Driver::Status::fail("usage: tap SELECTOR");
  auto* events = d.world().service<UiEvents>();
  if (!events) return Driver::Status::fail("no UI event system in this world");
  Selection sel;
  // A selector that cannot be resolved returns the driver's own message unchanged; past this line
  // sel.object is used without a further test.
  if (auto s = d.select(a[0], sel); !s.ok()) return s;
  const TapResult r = events->tap(*sel.object);
  if (!r.ok) return Driver::Status::fail("cannot tap '" + sel.object->path() + "': " + r.error);
  return {};
}

// Null when the world has no input service; the callers test for it.
Input* input_of(Driver& d) { return d.world().service<Input>(); }

// touch begin|move|end ID X Y   (pixels from the bottom-left)
Driver::Status touch(Driver& d, const Driver::Args& a) {
  int id = 0;
  float x = 0, y = 0;
  // The count is tested first, because the tests after it index up to a[3].
  if (a.size() != 4 || !parse_number(a[1].text, id) || !parse_number(a[2].text, x) ||
      !parse_number(a[3].text, y))
    return Driver::Status::fail("usage: touch begin|move|end ID X Y");
  Input* in = input_of(d);
  if (!in) return Driver::Status::fail("no input service in this world");
  bool ok = false;
  if (a[0].text == "begin")
    ok = in->touch_begin(id, x, y);
  else if (a[0].text == "move")
    ok = in->touch_move(id, x, y);
  else if (a[0].text == "end")
    ok = in->touch_end(id, x, y);
  else
    return Driver::Status::fail("usage: touch begin|move|end ID X Y");
  // A false result from the input service fails the command, so a script learns that its touch had
  // no effect.
  if (!ok) return Driver::Status::fail("touch " + a[0].text + " " + a[1].text + " was refused");
  return {};
}

// axis NAME VALUE
Driver::Status axis(Driver& d, const Driver::Args& a) {
  float v = 0;
  if (a.size() != 2 || !parse_number(a[1].text, v)) return Driver::Status::fail("usage: axis NAME VALUE");
  Input* in = input_of(d);
  if (!in) return Driver::Status::fail("no input service in this world");
  // The value is handed on as parsed; no range is checked here.
  in->set_axis(a[0].text, v);
  return {};
}

// button NAME down|up
Driver::Status button(Driver& d, const Driver::Args& a) {
  if (a.size() != 2 || (a[1].text != "down" && a[1].text != "up"))
    return Driver::Status::fail("usage: button NAME down|up");
  Input* in = input_of(d);
  if (!in) return Driver::Status::fail("no input service in this world");
  in->set_button(a[0].text, a[1].text == "down");
  return {};
}

}  // namespace

// The driver must be given these before it runs a script that uses them.
void add_service_commands(Driver& driver) {
  driver.add_command("tap", tap);
  driver.add_command("touch", touch);
  driver.add_command("axis", axis);
  driver.add_command("button", button);
  add_ad_commands(driver);
}

}  // namespace zx
