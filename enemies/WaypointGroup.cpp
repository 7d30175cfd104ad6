/*
 * Exposes the route's waypoints and its current user as described fields.
 */
#include "enemies/WaypointGroup.h"

void WaypointGroup::describe(zx::Describe<WaypointGroup>& d) {
  d.field("wayPoints", &WaypointGroup::wayPoints).field("target", &WaypointGroup::target);
}
