/*
 * Sends one level-start event when the stored counter equals the session's level, then moves the
 * counter on by one. The work is done in start(), and nothing is sent or counted without the
 * server object and a profile.
 */
#include "ads/level_Start_analytics.h"

#include "ads/Get_Data_From_Server.h"
#include "ads/analytics_events.h"
#include "platform/core/world.h"
#include "platform/storage/profile_store.h"
#include "state/battle_session.h"
#include "state/profile_keys.h"

void level_Start_analytics::describe(zx::Describe<level_Start_analytics>& d) {
  d.field("server_script", &level_Start_analytics::server_script);
}

void level_Start_analytics::start() {
  if (Get_Data_From_Server* s = Get_Data_From_Server::find(world())) server_script = zx::ref_to(*s);
  int level = battle_session().level_no;
  if (level <= 0) battle_session().level_no = level = level + 1;
  zx::ProfileStore* p = world().profile();
  if (!server_script || !p) return;
  const int next = p->get_int(keys::kLevelStartCount, 0);
  // With counter 3, starting level 3 reports and stores 4, so a replay of level 3 sends nothing.
  if (next != level) return;
  analytics_events::send(world(), server_script->account_name_is + "_Level_Start", "level_number",
                         next);
  p->set_int(keys::kLevelStartCount, next + 1);
}
