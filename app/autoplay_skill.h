#pragma once

// How well the autoplay bot plays: the figures of each skill, in one table, so that a balance
// run can be tuned from here alone.

#include <string>
#include <string_view>

namespace zx {

enum class AutoplaySkill { novice, average, expert, perfect };

const char* autoplay_skill_name(AutoplaySkill skill);
// The skill named `text`, or an error text naming the flag.
std::string parse_autoplay_skill(std::string_view text, AutoplaySkill& out);

struct AutoplaySkillFigures {
  // False: the old smoke-test bot, which knows where every enemy is and aims without error.
  bool plays_fair = true;
  double reaction = 0.5;        // seconds from first seeing an enemy to the first shot at it
  float turn_rate = 200.f;      // degrees a second the view can turn
  float aim_error = 8.f;        // degrees off when the aim first comes onto a target
  float aim_error_floor = 1.f;  // what is left of it after a long hold
  float aim_settle = 0.5f;      // seconds of holding the aim that halve the error
  float field_of_view = 80.f;   // degrees across: enemies outside it go unnoticed
  float hearing_range = 45.f;   // metres within which a soldier's shot is heard
  double memory = 7.0;          // seconds a last-seen position is remembered
  float cover_health = 0.45f;   // health fraction below which it looks for cover
  bool cover_to_reload = true;  // steps behind cover while reloading
};

const AutoplaySkillFigures& autoplay_skill_figures(AutoplaySkill skill);

// Degrees the aim is off after holding it on one target for `held` seconds: from aim_error,
// halving its excess over aim_error_floor every aim_settle seconds.
float autoplay_aim_error(const AutoplaySkillFigures& figures, double held);

}  // namespace zx
