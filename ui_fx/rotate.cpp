/*
 * Turns decorations a little each frame. rotate and rotate1 pass their axis name and speed to the
 * shared turn_along, whose false result rotate logs and rotate1 drops; Rotate spins on its own at
 * a fixed speed.
 */
#include "ui_fx/rotate.h"

#include "platform/core/world.h"

void rotate::describe(zx::Describe<rotate>& d) {
  d.field("rotate_along", &rotate::rotate_along).field("speed", &rotate::speed);
}

void rotate1::describe(zx::Describe<rotate1>& d) {
  d.field("rotate_along", &rotate1::rotate_along).field("speed", &rotate1::speed);
}

void Rotate::describe(zx::Describe<Rotate>&) {}

// The axis must match exactly: "-y" returns false without turning. At speed 10 and 60 frames a
// second, "y" turns 600 degrees a second but "x" only 10.
bool turn_along(zx::Component& c, const std::string& axis, float speed) {
  const float dt = c.world().time().delta_time();
  glm::vec3 e{0.f};
  if (axis == "y")
    e.y = speed;  // per frame, whatever the frame rate
  else if (axis == "x")
    e.x = speed * dt;
  else if (axis == "-x")
    e.x = -speed * dt;
  else if (axis == "z")
    e.z = speed * dt;
  else if (axis == "-z")
    e.z = -speed * dt;
  else
    return false;
  c.transform().rotate(e);
  return true;
}

void rotate::update() {
  if (!turn_along(*this, rotate_along, speed))
    world().log().info("please! check your cordinate for rotating for " + object().name());
}

void rotate1::update() {
  turn_along(*this, rotate_along, speed);
}

void Rotate::update() {
  transform().rotate({0.f, 0.f, 1000.f * world().time().delta_time()});
}
