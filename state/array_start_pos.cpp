/*
 * Puts the player on the mission's start point and brings in the escorts of an escape mission.
 * Nothing is spawned until spawn_gentle_man raises yes_spawn; from then on each update handles one
 * position, with temp_var as the index, until the wanted number is reached and the flag drops.
 */
#include "state/array_start_pos.h"

#include <algorithm>

#include "platform/core/world.h"
#include "platform/scene/scene_manager.h"
#include "state/battle_session.h"

void array_start_pos::awake() {
  zx::Object* player = world().find_with_tag("Player");
  // Only the position is copied; the player keeps its own rotation.
  if (player && player_start_pos) player->transform().set_position(player_start_pos->transform().position());
}

void array_start_pos::update() {
  if (!yes_spawn || !is_escape_mission) return;
  // Never more copies than there are positions to put them on.
  const int wanted = std::min<int>(spwan_gentle_man_escape_mission,
                                   static_cast<int>(gentle_man_pos_escape_mission.size()));
  // With 5 escorts asked for and 3 positions, three updates handle indices 0 to 2 and the fourth
  // ends the spawning. temp_var keeps its count, so raising yes_spawn again adds no more.
  if (temp_var >= wanted) {
    yes_spawn = false;
    return;
  }
  const zx::Ref<zx::Object>& at = gentle_man_pos_escape_mission[temp_var];
  // The quaternion is the identity, since glm takes w first; the marker's rotation is not used.
  if (at && gentleman_prefab && world().has_scenes())
    world().scenes().instantiate(gentleman_prefab, at->transform().position(), glm::quat(1, 0, 0, 0));
  ++temp_var;  // a missing position or template is skipped
}

void array_start_pos::spawn_gentle_man() {
  yes_spawn = true;
  // The session flag is set at the request, before any escort exists, and also when the mission is
  // not an escape.
  battle_session().agent_arrive_or_not = true;
}

void array_start_pos::describe(zx::Describe<array_start_pos>& d) {
  using A = array_start_pos;
  d.field("is_prisonor_level", &A::is_prisonor_level)
      .field("is_simple_level", &A::is_simple_level)
      .field("multiple_agent", &A::multiple_agent)
      .field("array_enemy_pos", &A::array_enemy_pos)
      .field("level_elements", &A::level_elements)
      .field("player_start_pos", &A::player_start_pos)
      .field("rot_x_limits", &A::rot_x_limits)
      .field("rot_y_limits", &A::rot_y_limits)
      .field("should_not_fog", &A::should_not_fog)
      .field("speed_of_bird", &A::speed_of_bird)
      .field("speed_of_chasing", &A::speed_of_chasing)
      .field("mission_text", &A::mission_text)
      .field("total_time", &A::total_time)
      .field("is_escape_mission", &A::is_escape_mission)
      .field("gentle_man_pos_escape_mission", &A::gentle_man_pos_escape_mission)
      .field("gentleman_prefab", &A::gentleman_prefab)
      .field("spwan_gentle_man_escape_mission", &A::spwan_gentle_man_escape_mission)
      .field("temp_var", &A::temp_var)
      .field("yes_spawn", &A::yes_spawn)
      .field("wait_for_attack", &A::wait_for_attack)
      .field("enemy_health_value", &A::enemy_health_value)
      .field("enemy_responed", &A::enemy_responed)
      .op("spawn_gentle_man", &A::spawn_gentle_man);
}
