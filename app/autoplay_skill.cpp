#include "app/autoplay_skill.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace zx {

namespace {

constexpr AutoplaySkill kSkills[] = {AutoplaySkill::novice, AutoplaySkill::average,
                                     AutoplaySkill::expert, AutoplaySkill::perfect};

// clang-format off
// The whole tuning of the bot's skills. perfect's figures are only what it amounts to: it sees
// everything within range and its aim is clamped per frame (12 degrees at 60 frames a second).
constexpr AutoplaySkillFigures kFigures[] = {
  //  fair  react  turn   error  floor settle  fov    hear   memory cover  reload
  {   true, 0.90,  120.f, 10.f,  1.5f, 0.9f,   70.f,  30.f,  4.0,   0.50f, false },  // novice
  {   true, 0.55,  200.f,  8.f,  1.0f, 0.5f,   80.f,  45.f,  7.0,   0.45f, true  },  // average
  {   true, 0.30,  320.f,  5.f,  0.4f, 0.3f,   90.f,  60.f, 10.0,   0.40f, true  },  // expert
  {  false, 0.00,  720.f,  0.f,  0.0f, 0.0f,  360.f,  90.f,  0.0,   0.45f, true  },  // perfect
};
// clang-format on

}  // namespace

const char* autoplay_skill_name(AutoplaySkill skill) {
  switch (skill) {
    case AutoplaySkill::novice:
      return "novice";
    case AutoplaySkill::average:
      return "average";
    case AutoplaySkill::expert:
      return "expert";
    case AutoplaySkill::perfect:
      return "perfect";
  }
  return "average";
}

std::string parse_autoplay_skill(std::string_view text, AutoplaySkill& out) {
  for (AutoplaySkill s : kSkills) {
    if (text == autoplay_skill_name(s)) {
      out = s;
      return {};
    }
  }
  return "--skill needs novice, average, expert or perfect, found '" + std::string(text) + "'";
}

const AutoplaySkillFigures& autoplay_skill_figures(AutoplaySkill skill) {
  const auto i = static_cast<size_t>(skill);
  return kFigures[i < std::size(kFigures) ? i : 1];
}

float autoplay_aim_error(const AutoplaySkillFigures& figures, double held) {
  const double settle = std::max(static_cast<double>(figures.aim_settle), 0.01);
  const double excess = std::max(0.f, figures.aim_error - figures.aim_error_floor);
  return figures.aim_error_floor +
         static_cast<float>(excess * std::exp2(-std::max(0.0, held) / settle));
}

}  // namespace zx
