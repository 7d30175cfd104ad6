#pragma once

// State-machine graphs for animators, read from content/animators/<name>.json:
//
//   {"parameters": [{"name": "Speed", "type": "float", "default": 0},
//                   {"name": "Armed", "type": "bool"}, {"name": "Fire", "type": "trigger"}],
//    "clips": {"walk": {"length": 0.8, "loop": true}},
//    "layers": [{
//      "name": "Base Layer", "weight": 1, "default": "Idle",
//      "states": [{"name": "Idle", "length": 1.5, "loop": true},
//                 {"name": "Walk", "clip": "walk", "speed": 1.2,
//                  "events": [{"time": 0.5, "message": "footstep", "arg": 1}]}],
//      "transitions": [{"from": "Idle", "to": "Walk", "duration": 0.25,
//                       "conditions": [{"parameter": "Speed", "mode": "greater",
//                                       "threshold": 0.1}]},
//                      {"from": "any state", "to": "Idle", "has_exit_time": true,
//                       "exit_time": 0.9, "to_self": false}]}]}
//
// Parameters are int, float, bool or trigger, each with an optional default. A state's length
// and loop flag come from its own keys, else from its clip in "clips"; a state without either
// lasts one second. Conditions: "if"/"if_not" for bool and trigger, "greater"/"less" for int
// and float, "equals"/"not_equal" for int. A transition needs a condition or an exit time;
// "duration" is a cross-fade in seconds. "default" names the layer's first state (else the
// first listed).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/arg.h"
#include "platform/scene/scene_file.h"

namespace zx {

// The content reference of an animator graph: a name under content/animators/.
struct AnimatorKind {
  static constexpr const char* folder = "animators";
  static constexpr const char* extension = ".json";
  static constexpr const char* kind = "animator";
};
using AnimatorRef = AssetRef<AnimatorKind>;

enum class ParameterType { Int, Float, Bool, Trigger };

struct AnimatorParameter {
  std::string name;
  ParameterType type = ParameterType::Float;
  int int_default = 0;
  float float_default = 0.f;
  bool bool_default = false;  // bool and trigger
};

enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
  int parameter = 0;  // index into the graph's parameters
  ConditionMode mode = ConditionMode::If;
  float threshold = 0.f;
};

// A message sent to the animator's object when playback crosses `time` (normalised).
struct AnimatorEvent {
  float time = 0.f;
  std::string message;
  Arg arg;
};

struct AnimatorState {
  std::string name;
  std::string full_name;  // "<Layer>.<State>"
  std::string clip;
  float length = 1.f;  // seconds at speed 1
  float speed = 1.f;
  bool loop = false;
  std::vector<AnimatorEvent> events;
};

struct AnimatorTransition {
  static constexpr int kAnyState = -1;
  int from = kAnyState;
  int to = 0;
  std::vector<AnimatorCondition> conditions;
  bool has_exit_time = false;
  float exit_time = 1.f;  // normalised time of the source state
  float duration = 0.f;   // seconds
  bool to_self = false;   // any-state transitions only: may restart the state it leads to
};

struct AnimatorLayer {
  std::string name;
  float weight = 1.f;
  int default_state = 0;
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> transitions;

  // By short or full name; -1 when there is none.
  int find_state(std::string_view name) const;
};

struct AnimatorGraph {
  std::string name;
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorLayer> layers;

  int find_parameter(std::string_view name) const;

  // Checks and converts a graph file's JSON; problems carry `label` and the path inside.
  static std::optional<AnimatorGraph> parse(const Json& json, const std::string& label,
                                            std::vector<ContentProblem>& problems);
  // Reads content/animators/<name>.json.
  static std::optional<AnimatorGraph> load(const std::filesystem::path& content_dir,
                                           const std::string& name,
                                           std::vector<ContentProblem>& problems);
};

// Every graph file under content/animators/, for the content check.
std::vector<ContentProblem> check_animators(const std::filesystem::path& content_dir);

}  // namespace zx
