/*
 * Turns a JSON graph file into an AnimatorGraph whose conditions and transitions refer to
 * parameters and states by index. GraphReader tracks the path to the current element and collects
 * problems while reading goes on, so one pass can show many mistakes. Parameters and clips are
 * read first, and each layer's states before its transitions, because later parts look up names in
 * earlier ones. One problem is enough for parse to return nothing, so a graph that comes through
 * has only indexes that were found.
 */
#include "platform/anim/animator_graph.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <sstream>

namespace zx {

namespace {

// Compared literally with a transition's "from", so a state of this same name can't be chosen as a
// source by its short name.
constexpr const char* kAnyStateName = "any state";
// The upper limit, one hour, for clip lengths, state lengths and fades.
constexpr double kMaxSeconds = 3600.0;

// Stream output keeps limits short in messages: 3600 prints as 3600 and 1e30 as 1e+30, where
// std::to_string would add decimals or write out all the digits.
std::string plain(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

// Walks a graph file, collecting every problem with its path ("layers[0]/states[2]/speed").
class GraphReader {
 public:
  // Remembers how many problems were there before. check_animators passes one list for all files,
  // and without this count a bad file would make ok() fail for those after it.
  GraphReader(const std::string& label, std::vector<ContentProblem>& out)
      : label_(label), out_(out), first_(out.size()) {}

  bool ok() const { return out_.size() == first_; }

  void error(const std::string& what, std::string_view key = {}) {
    std::string w;
    for (const auto& s : path_) {
      // Parts are joined with a slash, except one that starts with a bracket, which attaches to
      // the part before it.
      if (!w.empty() && s.front() != '[') w += '/';
      w += s;
    }
    if (!key.empty()) w += (w.empty() ? "" : "/") + std::string(key);
    out_.push_back({label_, w, what});
  }

  // Whoever pushes must pop on every path, after an error too, or later problems would carry a
  // wrong location.
  void push(std::string s) { path_.push_back(std::move(s)); }
  void push(std::string_view key, size_t index) {
    path_.push_back(std::string(key) + "[" + std::to_string(index) + "]");
  }
  void pop() { path_.pop_back(); }

  // An object with no keys but these.
  bool object(const Json& j, std::initializer_list<const char*> keys) {
    if (!j.is_object()) {
      error("expected an object, found " + j.dump());
      return false;
    }
    // An unknown key is reported but the result is still true, so the rest of the element gets
    // read and checked. A misspelled optional key would otherwise pass unnoticed and leave the
    // default in force.
    for (auto it = j.begin(); it != j.end(); ++it)
      if (std::none_of(keys.begin(), keys.end(), [&](const char* k) { return it.key() == k; }))
        error("unknown key", it.key());
    return true;
  }

  // Null means there is nothing to walk, either because the key is absent or because it is not an
  // array. A problem is added for a wrong type, and for absence when the key is required.
  const Json* array(const Json& j, const char* key, bool required) {
    if (!j.contains(key)) {
      if (required) error("missing", key);
      return nullptr;
    }
    if (!j[key].is_array()) {
      error("expected an array, found " + j[key].dump(), key);
      return nullptr;
    }
    return &j[key];
  }

  bool text(const Json& j, const char* key, std::string& out, bool required) {
    if (!j.contains(key)) {
      if (required) error("missing", key);
      return false;
    }
    // An empty text is a problem even for an optional key; leaving the key out is the way to give
    // none.
    if (!j[key].is_string() || j[key].get<std::string>().empty()) {
      error("expected a non-empty text, found " + j[key].dump(), key);
      return false;
    }
    out = j[key].get<std::string>();
    return true;
  }

  // An absent key returns false without a problem and leaves the default in out, so callers check
  // required numbers themselves. Both limits are allowed values.
  bool number(const Json& j, const char* key, float& out, double lo, double hi) {
    if (!j.contains(key)) return false;
    const Json& v = j[key];
    if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < lo ||
        v.get<double>() > hi) {
      error("expected a number in " + plain(lo) + ".." + plain(hi) + ", found " + v.dump(), key);
      return false;
    }
    out = v.get<float>();
    return true;
  }

  bool integer(const Json& j, const char* key, int& out) {
    if (!j.contains(key)) return false;
    const Json& v = j[key];
    // A number written as 5.0 is refused, and so is 3000000000; the limits lie inside the range of
    // a 32-bit int, so the later conversion fits.
    if (!v.is_number_integer() || v.get<long long>() < -2'000'000'000LL ||
        v.get<long long>() > 2'000'000'000LL) {
      error("expected an int, found " + v.dump(), key);
      return false;
    }
    out = v.get<int>();
    return true;
  }

  bool flag(const Json& j, const char* key, bool& out) {
    if (!j.contains(key)) return false;
    // Numbers are not taken as bools, so 1 in place of true is reported.
    if (!j[key].is_boolean()) {
      error("expected a bool, found " + j[key].dump(), key);
      return false;
    }
    out = j[key].get<bool>();
    return true;
  }

 private:
  // The label and the list are held by reference, so both must outlive the reader.
  const std::string& label_;
  std::vector<ContentProblem>& out_;
  size_t first_;
  std::vector<std::string> path_;
};

struct ClipInfo {
  float length = 1.f;
  bool loop = false;
};

std::optional<ParameterType> parameter_type(const std::string& s) {
  if (s == "int") return ParameterType::Int;
  if (s == "float") return ParameterType::Float;
  if (s == "bool") return ParameterType::Bool;
  if (s == "trigger") return ParameterType::Trigger;
  return std::nullopt;
}

std::optional<ConditionMode> condition_mode(const std::string& s) {
  if (s == "if") return ConditionMode::If;
  if (s == "if_not") return ConditionMode::IfNot;
  if (s == "greater") return ConditionMode::Greater;
  if (s == "less") return ConditionMode::Less;
  if (s == "equals") return ConditionMode::Equals;
  if (s == "not_equal") return ConditionMode::NotEqual;
  return std::nullopt;
}

// Equality is limited to ints because holds() compares exactly, and a computed float seldom hits a
// threshold to the last bit.
bool mode_fits(ConditionMode mode, ParameterType type) {
  switch (mode) {
    case ConditionMode::If:
    case ConditionMode::IfNot:
      return type == ParameterType::Bool || type == ParameterType::Trigger;
    case ConditionMode::Greater:
    case ConditionMode::Less:
      return type == ParameterType::Int || type == ParameterType::Float;
    case ConditionMode::Equals:
    case ConditionMode::NotEqual:
      return type == ParameterType::Int;
  }
  return false;
}

void read_parameters(const Json& root, GraphReader& r, AnimatorGraph& g) {
  const Json* list = r.array(root, "parameters", false);
  if (!list) return;
  for (size_t i = 0; i < list->size(); ++i) {
    const Json& j = (*list)[i];
    r.push("parameters", i);
    AnimatorParameter p;
    std::string type;
    // The checks stop at the first failure, and such a parameter is left out. Conditions that name
    // it are then reported as well, so fix parameter problems first.
    if (r.object(j, {"name", "type", "default"}) && r.text(j, "name", p.name, true) &&
        r.text(j, "type", type, true)) {
      if (auto t = parameter_type(type)) {
        p.type = *t;
        if (p.type == ParameterType::Int) r.integer(j, "default", p.int_default);
        if (p.type == ParameterType::Float) r.number(j, "default", p.float_default, -1e30, 1e30);
        // A trigger may have a default of true; it then starts out set, and is set again by every
        // reset.
        if (p.type == ParameterType::Bool || p.type == ParameterType::Trigger)
          r.flag(j, "default", p.bool_default);
        // Must come before the push, or the parameter would find itself.
        if (g.find_parameter(p.name) >= 0) r.error("a second parameter '" + p.name + "'", "name");
        g.parameters.push_back(std::move(p));
      } else {
        r.error("unknown type '" + type + "' (int, float, bool or trigger)", "type");
      }
    }
    r.pop();
  }
}

std::vector<std::pair<std::string, ClipInfo>> read_clips(const Json& root, GraphReader& r) {
  std::vector<std::pair<std::string, ClipInfo>> clips;
  if (!root.contains("clips")) return clips;
  const Json& j = root["clips"];
  if (!j.is_object()) {
    r.error("expected an object of clips by name, found " + j.dump(), "clips");
    return clips;
  }
  for (auto it = j.begin(); it != j.end(); ++it) {
    r.push("clips");
    // The clip name is a path part of its own, so a clip "run" is reported under clips/run and
    // needs two pops.
    r.push(it.key());
    ClipInfo c;
    if (r.object(it.value(), {"length", "loop"})) {
      // number() stays silent about an absent key, so the required length is tested here.
      if (!it.value().contains("length")) r.error("missing", "length");
      r.number(it.value(), "length", c.length, 0.001, kMaxSeconds);
      r.flag(it.value(), "loop", c.loop);
    }
    // Added even when its values were bad, so that states using the clip don't raise a second
    // complaint about a missing one.
    clips.emplace_back(it.key(), c);
    r.pop();
    r.pop();
  }
  return clips;
}

Arg event_arg(const Json& v) {
  // Integers are tested first because is_number is true for them too; in the other order 3 would
  // reach the receiver as a float.
  if (v.is_number_integer()) return v.get<int>();
  if (v.is_number()) return v.get<float>();
  if (v.is_boolean()) return v.get<bool>();
  if (v.is_string()) return v.get<std::string>();
  return {};
}

void read_events(const Json& j, GraphReader& r, AnimatorState& s) {
  const Json* list = r.array(j, "events", false);
  if (!list) return;
  for (size_t i = 0; i < list->size(); ++i) {
    const Json& e = (*list)[i];
    r.push("events", i);
    AnimatorEvent ev;
    if (r.object(e, {"time", "message", "arg"})) {
      if (!e.contains("time")) r.error("missing", "time");
      // The time is a fraction of the state's length: 0.5 in a state of 2 seconds lies 1 second
      // in.
      r.number(e, "time", ev.time, 0.f, 1.f);
      r.text(e, "message", ev.message, true);
      if (e.contains("arg")) {
        const Json& a = e["arg"];
        if (a.is_number_integer() || a.is_number_float() || a.is_boolean() || a.is_string())
          ev.arg = event_arg(a);
        else
          r.error("expected a number, bool or text, found " + a.dump(), "arg");
      }
      s.events.push_back(std::move(ev));
    }
    r.pop();
  }
}

void read_states(const Json& j, GraphReader& r, AnimatorLayer& layer,
                 const std::vector<std::pair<std::string, ClipInfo>>& clips) {
  const Json* list = r.array(j, "states", true);
  if (!list) return;
  if (list->empty()) r.error("a layer needs at least one state", "states");
  for (size_t i = 0; i < list->size(); ++i) {
    const Json& sj = (*list)[i];
    r.push("states", i);
    AnimatorState s;
    if (r.object(sj, {"name", "clip", "length", "speed", "loop", "events"}) &&
        r.text(sj, "name", s.name, true)) {
      if (r.text(sj, "clip", s.clip, false)) {
        auto c = std::find_if(clips.begin(), clips.end(),
                              [&](const auto& e) { return e.first == s.clip; });
        if (c != clips.end()) {
          // The clip supplies length and loop first, and the state's own keys are read afterwards
          // and win. A clip of length 2 in a state with length 3 plays as 3.
          s.length = c->second.length;
          s.loop = c->second.loop;
        } else if (!sj.contains("length")) {
          r.error("clip '" + s.clip + "' is not in \"clips\" and the state has no length", "clip");
        }
      }
      r.number(sj, "length", s.length, 0.001, kMaxSeconds);
      r.number(sj, "speed", s.speed, 0.0, 1000.0);
      r.flag(sj, "loop", s.loop);
      read_events(sj, r, s);
      // Needs the layer's name, which read_layers has read by now.
      s.full_name = layer.name + "." + s.name;
      if (layer.find_state(s.name) >= 0) r.error("a second state '" + s.name + "'", "name");
      layer.states.push_back(std::move(s));
    }
    r.pop();
  }
}

void read_conditions(const Json& tj, GraphReader& r, const AnimatorGraph& g,
                     AnimatorTransition& t) {
  const Json* list = r.array(tj, "conditions", false);
  if (!list) return;
  for (size_t i = 0; i < list->size(); ++i) {
    const Json& cj = (*list)[i];
    r.push("conditions", i);
    AnimatorCondition c;
    std::string param, mode;
    if (r.object(cj, {"parameter", "mode", "threshold"}) && r.text(cj, "parameter", param, true) &&
        r.text(cj, "mode", mode, true)) {
      c.parameter = g.find_parameter(param);
      const auto m = condition_mode(mode);
      // The index is tested before the mode check uses it. Conditions that fail any of these tests
      // are not stored, so those stored have an index holds() can use directly.
      if (c.parameter < 0) {
        r.error("no parameter '" + param + "'", "parameter");
      } else if (!m) {
        r.error("unknown mode '" + mode + "' (if, if_not, greater, less, equals, not_equal)",
                "mode");
      } else if (!mode_fits(*m, g.parameters[c.parameter].type)) {
        r.error("mode '" + mode + "' does not apply to parameter '" + param + "'", "mode");
      } else {
        c.mode = *m;
        const bool numeric = *m != ConditionMode::If && *m != ConditionMode::IfNot;
        // if and if_not ignore the threshold, so it is required for the number modes; one given
        // anyway must still be a number in range.
        if (numeric && !cj.contains("threshold")) r.error("missing", "threshold");
        r.number(cj, "threshold", c.threshold, -1e30, 1e30);
        t.conditions.push_back(c);
      }
    }
    r.pop();
  }
}

void read_transitions(const Json& j, GraphReader& r, const AnimatorGraph& g, AnimatorLayer& layer) {
  const Json* list = r.array(j, "transitions", false);
  if (!list) return;
  for (size_t i = 0; i < list->size(); ++i) {
    const Json& tj = (*list)[i];
    r.push("transitions", i);
    AnimatorTransition t;
    std::string from, to;
    if (r.object(tj, {"from", "to", "conditions", "has_exit_time", "exit_time", "duration",
                      "to_self"}) &&
        r.text(tj, "from", from, true) && r.text(tj, "to", to, true)) {
      // The layer's states are complete here, so a transition may name states written in any
      // order.
      t.from = from == kAnyStateName ? AnimatorTransition::kAnyState : layer.find_state(from);
      t.to = layer.find_state(to);
      if (from != kAnyStateName && t.from < 0) r.error("no state '" + from + "'", "from");
      if (t.to < 0) r.error("no state '" + to + "'", "to");
      read_conditions(tj, r, g, t);
      r.flag(tj, "has_exit_time", t.has_exit_time);
      r.number(tj, "exit_time", t.exit_time, 0.0, 1e6);
      r.number(tj, "duration", t.duration, 0.0, kMaxSeconds);
      r.flag(tj, "to_self", t.to_self);
      // Looks at the JSON, not at the conditions that were read, so a bad condition isn't reported
      // a second time as a missing one.
      const bool conditioned = tj.contains("conditions") && !tj["conditions"].empty();
      // With neither, the transition would fire in the first frame its source state was current.
      if (!t.has_exit_time && !conditioned)
        r.error("a transition needs conditions or an exit time");
      layer.transitions.push_back(std::move(t));
    }
    r.pop();
  }
}

void read_layers(const Json& root, GraphReader& r, AnimatorGraph& g,
                 const std::vector<std::pair<std::string, ClipInfo>>& clips) {
  const Json* list = r.array(root, "layers", true);
  if (!list) return;
  if (list->empty()) r.error("a graph needs at least one layer", "layers");
  for (size_t i = 0; i < list->size(); ++i) {
    const Json& lj = (*list)[i];
    r.push("layers", i);
    AnimatorLayer layer;
    if (r.object(lj, {"name", "weight", "default", "states", "transitions"}) &&
        r.text(lj, "name", layer.name, true)) {
      r.number(lj, "weight", layer.weight, 0.0, 1.0);
      read_states(lj, r, layer, clips);
      std::string def;
      if (r.text(lj, "default", def, false)) {
        layer.default_state = layer.find_state(def);
        if (layer.default_state < 0) {
          r.error("no state '" + def + "'", "default");
          // Gives the layer a usable index while reading goes on; the problem just added still
          // makes parse refuse the graph.
          layer.default_state = 0;
        }
      }
      // Conditions are resolved against g, so the parameters must already be in it.
      read_transitions(lj, r, g, layer);
      const bool twice = std::any_of(g.layers.begin(), g.layers.end(),
                                     [&](const AnimatorLayer& l) { return l.name == layer.name; });
      // Full names start with the layer's name, so two layers of one name would make them
      // ambiguous for play().
      if (twice) r.error("a second layer '" + layer.name + "'", "name");
      g.layers.push_back(std::move(layer));
    }
    r.pop();
  }
}

}  // namespace

// Returns the first match on either form of the name, or -1.
int AnimatorLayer::find_state(std::string_view n) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == n || states[i].full_name == n) return static_cast<int>(i);
  return -1;
}

int AnimatorGraph::find_parameter(std::string_view n) const {
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == n) return static_cast<int>(i);
  return -1;
}

std::optional<AnimatorGraph> AnimatorGraph::parse(const Json& json, const std::string& label,
                                                  std::vector<ContentProblem>& problems) {
  GraphReader r(label, problems);
  AnimatorGraph g;
  // Only a root that is not an object stops the reading at once, as there is nothing further to
  // look into.
  if (!r.object(json, {"parameters", "clips", "layers"})) return std::nullopt;
  read_parameters(json, r, g);
  const auto clips = read_clips(json, r);
  read_layers(json, r, g, clips);
  if (!r.ok()) return std::nullopt;
  return g;
}

std::optional<AnimatorGraph> AnimatorGraph::load(const std::filesystem::path& content_dir,
                                                 const std::string& name,
                                                 std::vector<ContentProblem>& problems) {
  const std::string label =
      std::string(AnimatorKind::folder) + "/" + name + AnimatorKind::extension;
  // The name becomes part of a file path, so it is tested before the disk is touched.
  if (!is_safe_content_name(name)) {
    problems.push_back({label, "", "bad animator name"});
    return std::nullopt;
  }
  ContentProblem problem;
  auto json = read_json_file(content_dir / label, label, &problem);
  if (!json) {
    problems.push_back(problem);
    return std::nullopt;
  }
  auto graph = parse(*json, label, problems);
  // The file doesn't hold the name, and parse leaves it unset; the Animator's warnings quote it.
  if (graph) graph->name = name;
  return graph;
}

std::vector<ContentProblem> check_animators(const std::filesystem::path& content_dir) {
  std::vector<ContentProblem> out;
  const auto folder = content_dir / AnimatorKind::folder;
  // A content folder without animators counts as having no problems.
  if (!std::filesystem::is_directory(folder)) return out;
  std::vector<std::filesystem::path> files;
  for (auto& e : std::filesystem::recursive_directory_iterator(folder))
    if (e.is_regular_file() && e.path().extension() == AnimatorKind::extension)
      files.push_back(e.path());
  // Directory iteration has no fixed order; sorting keeps the report the same from run to run.
  std::sort(files.begin(), files.end());
  for (const auto& f : files) {
    // The name is the path below the folder without its extension, with forward slashes on every
    // platform, such as enemies/tank for a file in a subfolder.
    auto rel = std::filesystem::relative(f, folder);
    rel.replace_extension();
    // The graph is thrown away; the call is made for the problems it adds to out.
    AnimatorGraph::load(content_dir, rel.generic_string(), out);
  }
  return out;
}

}  // namespace zx
