/*
 * Runs a timed routine that stores each health value, sends it to the bar if one is set and logs a
 * line.
 */
#include "menus/tester.h"

#include "platform/core/world.h"

void tester::set_health(int value, const char* line) {
  health = value;
  if (health_bar_obj) health_bar_obj->send_message("change_health", value);
  world().log().info(line);
}

zx::Routine tester::first_time() {
  // The waits add up: the values change about 2, 5 and 10 seconds after the start.
  co_await zx::wait_seconds(2.f);
  set_health(70, "called 1");
  co_await zx::wait_seconds(3.f);
  set_health(35, "called 2");
  co_await zx::wait_seconds(5.f);
  set_health(0, "called 3");
}

void tester::describe(zx::Describe<tester>& d) {
  d.field("health", &tester::health).field("health_bar_obj", &tester::health_bar_obj);
}
