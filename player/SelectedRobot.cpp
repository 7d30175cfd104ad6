#include "player/SelectedRobot.h"

#include "platform/core/world.h"
#include "platform/storage/profile_store.h"
#include "state/profile_keys.h"

void SelectedRobot::describe(zx::Describe<SelectedRobot>& d) {
  d.field("robots", &SelectedRobot::robots).field("Mynum", &SelectedRobot::Mynum);
}

// The robot page belongs to the menus; it is found by its description's name, and its
// choice read through its field while it shows (a page not yet opened has chosen nothing).
int SelectedRobot::ShownNumber(zx::World& world) {
  const zx::ComponentType* page = zx::registry().find("Character_selection");
  for (zx::Component* c : page ? world.find_components(*page) : std::vector<zx::Component*>{}) {
    if (const zx::FieldDesc* f = c->type().find_field("current_character")) {
      const zx::Json v = c->type().write_field(*c, *f);
      if (v.is_number_integer()) return v.get<int>();
    }
  }
  const zx::ProfileStore* p = world.profile();
  return p ? p->get_int(keys::kThirdPersonCharacters, 1) : 1;
}

void SelectedRobot::update() {
  const int n = ShownNumber(world());
  if (n == Mynum) return;
  Mynum = n;
  for (size_t i = 0; i < robots.size(); ++i)
    if (robots[i]) robots[i]->set_active(static_cast<int>(i) == n);
}
