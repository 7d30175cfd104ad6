/*
 * Sends one analytics event when its object starts on levels 1 to 5, then raises that level's
 * stored count. The event name joins the downloader's account name with the level number.
 */
#include "ads/Level_Fail_Analytics.h"

#include "ads/Get_Data_From_Server.h"
#include "ads/analytics_events.h"
#include "platform/core/world.h"
#include "platform/storage/profile_store.h"
#include "state/battle_session.h"
#include "state/profile_keys.h"

void Level_Fail_Analytics::describe(zx::Describe<Level_Fail_Analytics>& d) {
  d.field("server_script", &Level_Fail_Analytics::server_script);
}

void Level_Fail_Analytics::start() {
  const int level = battle_session().level_no;
  // Levels below 1 have no fail counter either.
  if (level > kLastCountedLevel || level < 1) return;
  if (Get_Data_From_Server* s = Get_Data_From_Server::find(world())) server_script = zx::ref_to(*s);
  zx::ProfileStore* p = world().profile();
  // Without a downloader or a profile store nothing is sent, and the stored count stays as it was.
  if (!server_script || !p) return;
  const std::string key = keys::level_fail_count(level);
  const int fails = p->get_int(key, 0);
  analytics_events::send(world(),
                         server_script->account_name_is + "_Level_no_" + std::to_string(level),
                         "_Fail_count_is", fails);
  // Raised only after sending, so the first event of a level carries 0 and the third carries 2.
  p->set_int(key, fails + 1);
}
