#include "battle/InGameGUI.h"

bool InGameGUI::agent_arrive_or_not = false;
zx::Ref<InGameGUI> InGameGUI::instance;

void InGameGUI::describe(zx::Describe<InGameGUI>& d) {
  d.static_field("agent_arrive_or_not", &agent_arrive_or_not).static_field("instance", &instance);
}
