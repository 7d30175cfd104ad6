#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/animator_graph.h"
#include "platform/scene/describe.h"

namespace zx {

// Plays a state-machine graph from content/animators/. The Animation service advances it
// every frame by the scaled frame time (frozen at time scale 0) times `speed`, or by the
// unscaled frame time when `unscaled` is set.
//
// Each layer is in one state; a transition whose conditions hold (and whose exit time has
// come, when it has one) starts, consuming the triggers it tested. During its cross-fade the
// current state is still the source and next_state_name() names the destination; once the
// fade has run its duration the destination becomes current. No other transition of that
// layer starts during a fade, and at most one starts per layer and frame: any-state
// transitions are tried first, then the current state's, each in file order.
//
// An exit time below 1 on a looping state comes round on every loop: the transition may
// leave only in the frame the loop passes it. Otherwise it opens once the normalised time
// has reached it.
//
// Normalised time counts passes through the state: 0.5 is half way through the first pass,
// 2.25 a quarter into the third; it grows past 1 for states that do not loop too (they hold
// their last pose).
//
// Disabling the component freezes it where it is. Switching its object off puts every
// parameter back to its default and every layer back in its default state.
class Animator : public Component {
  ZX_COMPONENT(Animator)
 public:
  AnimatorRef controller;
  float speed = 1.f;
  bool unscaled = false;

  void set_int(std::string_view name, int value);
  void set_float(std::string_view name, float value);
  void set_bool(std::string_view name, bool value);
  void set_trigger(const std::string& name);
  void reset_trigger(const std::string& name);
  int get_int(std::string_view name) const;
  float get_float(std::string_view name) const;
  bool get_bool(std::string_view name) const;  // bools and triggers
  bool has_parameter(std::string_view name) const;

  // `name` is "<Layer>.<State>" or the state's own name.
  bool is_in_state(std::string_view name, int layer = 0) const;
  // Full names; empty when the layer does not exist (or the graph did not load).
  std::string current_state_name(int layer = 0) const;
  std::string next_state_name(int layer = 0) const;
  float normalized_time(int layer = 0) const;
  bool in_transition(int layer = 0) const;
  // 0..1 through the current cross-fade; 0 outside one.
  float transition_progress(int layer = 0) const;
  int layer_count() const;

  // Jumps to a state at once, cancelling any fade: "<Layer>.<State>", or a state of layer 0.
  void play(const std::string& state);

  // The graph in use; nullptr when the controller is empty or its file is bad.
  const AnimatorGraph* graph() const;

  // Where a layer's playback is, for whoever poses a skeleton from it: the state, seconds
  // into it (at its speed), and during a cross-fade the destination and how far the fade is.
  struct Playback {
    const AnimatorState* state = nullptr;  // null: no such layer
    double time = 0.0;
    const AnimatorState* next = nullptr;
    double next_time = 0.0;
    float progress = 0.f;  // 0..1 through the fade
    float weight = 1.f;    // the layer's weight
  };
  Playback playback(int layer = 0) const;

  void on_enable() override;
  void on_disable() override;

 private:
  friend class Animation;

  struct Value {
    int i = 0;
    float f = 0.f;
    bool b = false;
  };
  struct Layer {
    int state = 0;
    double time = 0.0;  // seconds into the state, at the state's speed
    bool fresh = true;  // nothing played yet: an event at 0 still fires
    int next = -1;
    double next_time = 0.0;
    bool next_fresh = true;
    float fade = 0.f;  // seconds of the running cross-fade
    float duration = 0.f;
  };
  struct Pending {
    std::string message;
    Arg arg;
  };

  // Binds the graph the controller names, lazily, so a controller set in code takes effect
  // at the next call.
  bool bound() const;
  void reset() const;
  const Layer* layer_at(int layer) const;
  int parameter(std::string_view name, ParameterType a, ParameterType b) const;
  bool holds(const AnimatorTransition& t) const;
  void advance(float dt);
  void advance_layer(size_t index, float dt, std::vector<Pending>& events);
  void start_transition(Layer& l, const AnimatorTransition& t);
  void warn(const std::string& what) const;

  mutable const AnimatorGraph* graph_ = nullptr;
  mutable std::string bound_;
  mutable std::vector<Value> values_;
  mutable std::vector<Layer> layers_;
};

}  // namespace zx
