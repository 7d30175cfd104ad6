/*
 * Decides once, in start(), whether the battle just finished deserves a level-complete event, and
 * sends it under the server object's account name. The HUD must already hold the battle's result
 * by then, because nothing here looks again later.
 */
#include "ads/level_complete_analytics.h"

#include "ads/Get_Data_From_Server.h"
#include "ads/analytics_events.h"
#include "battle/InGameGUI.h"
#include "platform/core/world.h"
#include "state/battle_session.h"

void level_complete_analytics::describe(zx::Describe<level_complete_analytics>& d) {
  d.field("server_script", &level_complete_analytics::server_script)
      .op("push_level_complete_data", &level_complete_analytics::push_level_complete_data);
}

void level_complete_analytics::start() {
  Get_Data_From_Server* s = Get_Data_From_Server::find(world());
  if (!s) return;
  server_script = zx::ref_to(*s);
  const InGameGUI* hud = InGameGUI::instance.get();
  if (!hud || !hud->is_game_ended || !hud->game_status) return;
  const int level = battle_session().level_no;
  // With 4 levels unlocked at the start, winning level 4 reports and winning level 3 does not.
  if (level >= hud->levels_unlocked_at_start) push_level_complete_data(level);
}

// Callable from the scene too; this path sends without looking at the battle's result.
void level_complete_analytics::push_level_complete_data(int level_no) {
  if (server_script)
    analytics_events::send(world(), server_script->account_name_is + "_Level_Complete",
                           "level_number", level_no);
}
