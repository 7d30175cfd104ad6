/*
 * Declares a component whose scene-filled fields describe one mission, together with the counter
 * and flag that drive its escort spawning.
 */
#pragma once

#include <string>
#include <vector>

#include "platform/scene/describe.h"

// Placement of a mission scene: where the player starts, and the escorts of an escape
// mission, placed one a frame.
class array_start_pos : public zx::Component {
  ZX_COMPONENT(array_start_pos)
 public:
  bool is_prisonor_level = false;
  bool is_simple_level = false;
  bool multiple_agent = false;
  std::vector<zx::Ref<zx::Object>> array_enemy_pos;
  std::vector<int> level_elements;
  zx::Ref<zx::Object> player_start_pos;
  glm::vec3 rot_x_limits{-360.f, 360.f, 0.f};
  glm::vec3 rot_y_limits{-360.f, 360.f, 0.f};
  bool should_not_fog = false;
  glm::vec2 speed_of_bird{3.5f, 5.f};
  float speed_of_chasing = 4.f;
  std::string mission_text = "Type Your Text here";
  float total_time = 0.f;
  bool is_escape_mission = false;
  // One escort at most per entry; an empty entry uses up its turn without producing one.
  std::vector<zx::Ref<zx::Object>> gentle_man_pos_escape_mission;
  zx::TemplateRef gentleman_prefab;
  // An upper limit, cut down to the number of positions; zero or less spawns nothing.
  int spwan_gentle_man_escape_mission = 0;
  // Index of the next position to handle, carried from one update to the next.
  int temp_var = 0;
  bool yes_spawn = false;
  float wait_for_attack = 0.f;
  int enemy_health_value = 100;
  bool enemy_responed = true;

  void awake() override;
  void update() override;
  void spawn_gentle_man();
};
