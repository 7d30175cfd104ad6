/*
 * Plays a graph whose parameter values and layer positions live in this component, while the graph
 * itself is shared and read-only. Calls from game code change values_ or jump a layer. The service
 * calls advance, which moves each layer in turn, starts at most one transition in it, and sends
 * the collected events last. Nearly every entry point goes through bound(), which must run before
 * values_ or layers_ are indexed, because it rebuilds them when the controller name changes.
 */
#include "platform/anim/animator.h"

#include <cmath>

#include "platform/anim/animation.h"
#include "platform/core/world.h"

namespace zx {

namespace {

// Normalised time "before the first frame" of a state, so an event at 0 fires on entry.
constexpr double kBeforeStart = -1e-9;

// Did playback pass `point` (normalised) between the two times? A looping state passes it
// once per loop; a state that does not loop only on its first pass.
bool crossed(double before, double now, double point, bool loop) {
  // Counts whole loops since the point and looks for a rise. With point 0.5, going from 2.4 to 2.6
  // takes the floor from 1 to 2, so it was passed. A long frame that spans several loops still
  // gives a single true.
  if (loop) return std::floor(now - point) > std::floor(before - point);
  // The start is excluded and the end included, so a point that falls exactly on a frame boundary
  // counts in the frame that reaches it and not again in the next.
  return before < point && point <= now;
}

// With exit time 0.75 on a looping state, a frame from 1.7 to 1.8 opens the exit; if the
// conditions fail there, the next chance is at 2.75. An exit time of 1.5 on the same state uses
// the plain comparison and stays open from then on.
bool exit_open(const AnimatorTransition& t, const AnimatorState& s, double before, double now) {
  if (s.loop && t.exit_time > 0.f && t.exit_time < 1.f)
    return crossed(before, now, t.exit_time, true);
  return now >= t.exit_time;
}

}  // namespace

void Animator::describe(Describe<Animator>& d) {
  d.field("controller", &Animator::controller)
      .field("speed", &Animator::speed)
      .field("unscaled", &Animator::unscaled)
      .op("set_trigger", &Animator::set_trigger)
      .op("reset_trigger", &Animator::reset_trigger)
      .op("play", &Animator::play);
}

void Animator::warn(const std::string& what) const {
  world().log().once(LogLevel::Warning, "Animator on '" + object().path() + "': " + what);
}

bool Animator::bound() const {
  // An unchanged name returns the remembered answer, a failure included, so a bad controller isn't
  // asked for again until the name changes.
  if (bound_ == controller.name) return graph_ != nullptr;
  bound_ = controller.name;
  graph_ = nullptr;
  if (!controller.empty()) {
    if (Animation* service = world().service<Animation>())
      graph_ = service->graph(controller.name);
    else
      warn("no animation service");
  }
  // Sizes the values and layers for the new graph; indexes kept from the old one could point past
  // its ends. With no graph both end up empty.
  reset();
  return graph_ != nullptr;
}

// Builds one value per parameter and one playback per layer in graph order, so an index into the
// graph is also the index here. Triggers still waiting are lost.
void Animator::reset() const {
  values_.clear();
  layers_.clear();
  if (!graph_) return;
  for (const AnimatorParameter& p : graph_->parameters)
    values_.push_back({p.int_default, p.float_default, p.bool_default});
  for (const AnimatorLayer& l : graph_->layers) {
    Layer layer;
    layer.state = l.default_state;
    layers_.push_back(layer);
  }
}

const AnimatorGraph* Animator::graph() const {
  return bound() ? graph_ : nullptr;
}

// Returns the index, or -1 after a warning. Two types are accepted so that get_bool can read
// triggers as well; the other callers pass the same type twice.
int Animator::parameter(std::string_view name, ParameterType a, ParameterType b) const {
  if (!bound()) {
    warn("no graph, so no parameter '" + std::string(name) + "'");
    return -1;
  }
  const int i = graph_->find_parameter(name);
  if (i < 0 || (graph_->parameters[i].type != a && graph_->parameters[i].type != b)) {
    warn("graph '" + graph_->name + "' has no parameter '" + std::string(name) + "' of that type");
    return -1;
  }
  return i;
}

void Animator::set_int(std::string_view name, int value) {
  if (int i = parameter(name, ParameterType::Int, ParameterType::Int); i >= 0) values_[i].i = value;
}

void Animator::set_float(std::string_view name, float value) {
  if (int i = parameter(name, ParameterType::Float, ParameterType::Float); i >= 0)
    values_[i].f = value;
}

void Animator::set_bool(std::string_view name, bool value) {
  if (int i = parameter(name, ParameterType::Bool, ParameterType::Bool); i >= 0)
    values_[i].b = value;
}

void Animator::set_trigger(const std::string& name) {
  if (int i = parameter(name, ParameterType::Trigger, ParameterType::Trigger); i >= 0)
    values_[i].b = true;
}

void Animator::reset_trigger(const std::string& name) {
  if (int i = parameter(name, ParameterType::Trigger, ParameterType::Trigger); i >= 0)
    values_[i].b = false;
}

int Animator::get_int(std::string_view name) const {
  const int i = parameter(name, ParameterType::Int, ParameterType::Int);
  return i >= 0 ? values_[i].i : 0;
}

float Animator::get_float(std::string_view name) const {
  const int i = parameter(name, ParameterType::Float, ParameterType::Float);
  return i >= 0 ? values_[i].f : 0.f;
}

bool Animator::get_bool(std::string_view name) const {
  const int i = parameter(name, ParameterType::Bool, ParameterType::Trigger);
  return i >= 0 && values_[i].b;
}

bool Animator::has_parameter(std::string_view name) const {
  return bound() && graph_->find_parameter(name) >= 0;
}

// The bound() call may rebuild layers_, so the returned pointer must not be kept across a change
// of controller.
const Animator::Layer* Animator::layer_at(int layer) const {
  if (!bound() || layer < 0 || layer >= static_cast<int>(layers_.size())) return nullptr;
  return &layers_[layer];
}

bool Animator::is_in_state(std::string_view name, int layer) const {
  const Layer* l = layer_at(layer);
  if (!l) return false;
  const AnimatorState& s = graph_->layers[layer].states[l->state];
  return s.full_name == name || s.name == name;
}

std::string Animator::current_state_name(int layer) const {
  const Layer* l = layer_at(layer);
  return l ? graph_->layers[layer].states[l->state].full_name : std::string();
}

std::string Animator::next_state_name(int layer) const {
  const Layer* l = layer_at(layer);
  return l && l->next >= 0 ? graph_->layers[layer].states[l->next].full_name : std::string();
}

float Animator::normalized_time(int layer) const {
  const Layer* l = layer_at(layer);
  if (!l) return 0.f;
  // The stored time is in seconds: 3 seconds into a state of length 2 reads 1.5.
  return static_cast<float>(l->time / graph_->layers[layer].states[l->state].length);
}

bool Animator::in_transition(int layer) const {
  const Layer* l = layer_at(layer);
  return l && l->next >= 0;
}

float Animator::transition_progress(int layer) const {
  const Layer* l = layer_at(layer);
  if (!l || l->next < 0 || l->duration <= 0.f) return 0.f;
  return std::min(1.f, l->fade / l->duration);
}

Animator::Playback Animator::playback(int layer) const {
  Playback p;
  const Layer* l = layer_at(layer);
  if (!l) return p;
  const AnimatorLayer& g = graph_->layers[layer];
  // The state pointers lead into the graph and are not copies.
  p.state = &g.states[l->state];
  p.time = l->time;
  p.weight = g.weight;
  if (l->next >= 0) {
    p.next = &g.states[l->next];
    p.next_time = l->next_time;
    p.progress = l->duration > 0.f ? std::min(1.f, l->fade / l->duration) : 1.f;
  }
  return p;
}

int Animator::layer_count() const {
  return bound() ? static_cast<int>(layers_.size()) : 0;
}

void Animator::play(const std::string& state) {
  if (!bound()) {
    warn("no graph to play '" + state + "' in");
    return;
  }
  for (size_t i = 0; i < graph_->layers.size(); ++i) {
    const AnimatorLayer& layer = graph_->layers[i];
    // find_state matches short and full names alike, so the next test has to turn down a short
    // name found in a later layer.
    const int s = layer.find_state(state);
    // A short name only means layer 0; full names pick their layer.
    if (s < 0 || (i > 0 && layer.states[s].full_name != state)) continue;
    // A default Layer has no destination and no fade, starts at time 0 and is fresh, so an event
    // at 0 fires on the next advance.
    Layer fresh;
    fresh.state = s;
    layers_[i] = fresh;
    return;
  }
  warn("graph '" + graph_->name + "' has no state '" + state + "'");
}

// All conditions must hold. A transition without conditions passes, which leaves the decision to
// its exit time.
bool Animator::holds(const AnimatorTransition& t) const {
  for (const AnimatorCondition& c : t.conditions) {
    const Value& v = values_[c.parameter];
    const bool is_int = graph_->parameters[c.parameter].type == ParameterType::Int;
    // Ints are compared as floats, which are exact up to 16777216; 16777217 would compare equal to
    // it.
    const float number = is_int ? static_cast<float>(v.i) : v.f;
    bool ok = false;
    switch (c.mode) {
      case ConditionMode::If:
        ok = v.b;
        break;
      case ConditionMode::IfNot:
        ok = !v.b;
        break;
      case ConditionMode::Greater:
        ok = number > c.threshold;
        break;
      case ConditionMode::Less:
        ok = number < c.threshold;
        break;
      case ConditionMode::Equals:
        ok = number == c.threshold;
        break;
      case ConditionMode::NotEqual:
        ok = number != c.threshold;
        break;
    }
    if (!ok) return false;
  }
  return true;
}

void Animator::start_transition(Layer& l, const AnimatorTransition& t) {
  // Triggers are cleared whether or not there is a fade. Layers share the values and advance in
  // order, so a trigger used by layer 0 is already off when layer 1 is examined in the same frame.
  for (const AnimatorCondition& c : t.conditions)
    if (graph_->parameters[c.parameter].type == ParameterType::Trigger &&
        c.mode == ConditionMode::If)
      values_[c.parameter].b = false;
  if (t.duration <= 0.f) {
    // Without a fade the state is swapped at once. Being fresh, it fires its events at 0 on the
    // next advance.
    l.state = t.to;
    l.time = 0.0;
    l.fresh = true;
    return;
  }
  l.next = t.to;
  l.next_time = 0.0;
  l.next_fresh = true;
  l.fade = 0.f;
  l.duration = t.duration;
}

void Animator::advance(float dt) {
  // Frozen at time scale 0: nothing plays, and no transition starts.
  if (dt <= 0.f || !bound()) return;
  // Events are collected and sent after all layers have moved, because a receiver may call play or
  // change the controller and so alter layers_ during the loop.
  std::vector<Pending> events;
  // At speed 0 the layers still run with a step of 0, so a transition can start on its conditions
  // alone.
  for (size_t i = 0; i < layers_.size(); ++i) advance_layer(i, dt * speed, events);
  if (events.empty()) return;
  // A receiver may switch this object off or destroy it.
  const Ref<Animator> self = ref_to(*this);
  for (const Pending& e : events) {
    // Events still waiting are dropped once the component is gone or switched off.
    if (!self || !active_and_enabled()) return;
    object().send_message(e.message, e.arg);
  }
}

void Animator::advance_layer(size_t index, float dt, std::vector<Pending>& events) {
  const AnimatorLayer& layer = graph_->layers[index];
  Layer& l = layers_[index];
  auto play_state = [&](int state, double& time, bool& fresh) {
    const AnimatorState& s = layer.states[state];
    // With length 2, a step from 0.9 to 1.1 seconds spans 0.45 to 0.55 and fires an event at 0.5.
    // A fresh state starts just below 0 instead, or an event at 0 would be missed.
    const double before = fresh ? kBeforeStart : time / s.length;
    time += static_cast<double>(dt) * s.speed;
    fresh = false;
    const double now = time / s.length;
    for (const AnimatorEvent& e : s.events)
      if (crossed(before, now, e.time, s.loop)) events.push_back({e.message, e.arg});
    return std::pair(before, now);
  };

  const std::pair<double, double> span = play_state(l.state, l.time, l.fresh);
  const double before = span.first, now = span.second;
  if (l.next >= 0) {
    // Both states play during a fade, so events of both can fire.
    play_state(l.next, l.next_time, l.next_fresh);
    // The fade follows the component's speed but not the state's: at speed 2 a fade of 0.5 seconds
    // takes 0.25 seconds of frame time.
    l.fade += dt;
    // The small margin keeps rounding in the summed steps from costing an extra frame.
    if (l.fade + 1e-6f >= l.duration) {
      l.state = l.next;
      // The destination keeps the time it played during the fade; starting at 0 would make the
      // pose jump and repeat its events.
      l.time = l.next_time;
      l.next = -1;
      l.fade = l.duration = 0.f;
    }
    // The frame that completes a fade starts nothing new, so the next transition begins one frame
    // later at the earliest.
    return;
  }

  const AnimatorState& current = layer.states[l.state];
  auto fires = [&](const AnimatorTransition& t) {
    // An any-state transition into the current state is held back unless to_self is set; otherwise
    // a condition that stays true would restart the state again and again.
    if (t.from == AnimatorTransition::kAnyState ? (t.to == l.state && !t.to_self)
                                                : t.from != l.state)
      return false;
    // The span is that of the current state, for any-state transitions too.
    if (t.has_exit_time && !exit_open(t, current, before, now)) return false;
    return holds(t);
  };
  for (const bool any : {true, false})
    for (const AnimatorTransition& t : layer.transitions)
      if ((t.from == AnimatorTransition::kAnyState) == any && fires(t)) {
        start_transition(l, t);
        return;
      }
}

// Attaching doesn't load the graph; the first advance or query does that through bound().
void Animator::on_enable() {
  if (Animation* service = world().service<Animation>())
    service->attach(*this);
  else
    warn("no animation service");
}

void Animator::on_disable() {
  if (Animation* service = world().service<Animation>()) service->detach(*this);
  // Switched off, not just disabled: the next life starts from the defaults.
  if (!object().active_in_scene()) reset();
}

}  // namespace zx
