#pragma once

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/random.h"
#include "platform/core/routine.h"
#include "platform/core/time.h"

namespace zx {

class SceneManager;
class ProfileStore;

// An engine service that the world steps with its frames (physics, navigation, animation,
// audio...). Services are added by the application and found by type: the first one added
// that is of the asked type, or derives from it.
class Service {
 public:
  virtual ~Service() = default;
  virtual void fixed_step(float /*dt*/) {}   // after the fixed_update hooks
  virtual void update(float /*dt*/) {}       // after the update hooks
  virtual void late_update(float /*dt*/) {}  // after the late_update hooks
  virtual void scene_loaded() {}             // after a scene's objects ran created and enabled
  virtual void scene_unloading() {}          // before a scene's objects are destroyed
};

// Owns the objects of the running game and runs their lifecycle, frame by frame:
//   1. started, for components enabled since the last frame (in creation order);
//   2. fixed steps (fixed_update hooks, then the services' physics step) for the scaled time;
//   3. update hooks, then services;  4. delayed calls, then routines;
//   5. late_update hooks, then services;  6. delayed destroys, scene switches;
//   7. destroyed objects are freed.
// Per-frame hooks run at time scale 0 too; only scaled waits and fixed steps stand still.
class World {
 public:
  explicit World(uint64_t seed = 1);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  Time& time() { return time_; }
  const Time& time() const { return time_; }
  Random& random() { return random_; }
  // Draws that only change how a screen looks or sounds (a tip, a slash's width, a voice
  // line's variant) come from here, so decoration and the sound setting never change how a
  // seeded battle plays.
  Random& cosmetic_random() { return cosmetic_random_; }
  Log& log() { return log_; }
  Scheduler& scheduler() { return scheduler_; }

  SceneManager& scenes() { return *scenes_; }
  bool has_scenes() const { return scenes_ != nullptr; }
  void set_scenes(std::unique_ptr<SceneManager> scenes);
  ProfileStore* profile() const { return profile_; }
  void set_profile(ProfileStore* profile) { profile_ = profile; }

  template <class S, class... A>
  S& add_service(A&&... args) {
    services_.push_back(std::make_unique<S>(std::forward<A>(args)...));
    // A type asked for before may have an answer now.
    service_slots_.clear();
    return static_cast<S&>(*services_.back());
  }
  // Constant time after the first call for a type: components ask every frame, on every hit.
  template <class S>
  S* service() const {
    const size_t slot = service_slot<S>();
    if (slot >= service_slots_.size()) service_slots_.resize(slot + 1);
    ServiceSlot& found = service_slots_[slot];
    if (!found.looked_up) {
      found.looked_up = true;
      for (auto& s : services_)
        if (auto* t = dynamic_cast<S*>(s.get())) {
          found.service = t;
          break;
        }
    }
    return static_cast<S*>(found.service);
  }

  // A development build started with --dev: testing aids are on.
  bool development_build() const { return development_build_; }
  void set_development_build(bool dev) { development_build_ = dev; }

  // Runs one frame of `unscaled_dt` seconds.
  void step(float unscaled_dt);
  // Wall clock for the desktop; headless runs count real time from the steps.
  void set_clock(std::function<double()> clock) { clock_ = std::move(clock); }

  // Creates an active object at the root or under `parent`. Components added to it later
  // run created and enabled inside add_component.
  Object& create_object(std::string name, Transform* parent = nullptr);
  // For loaders: builds an object whose components wait for activate_loaded.
  Object& create_loading_object(std::string name, Transform* parent = nullptr);
  // Runs created and enabled on the given objects, object by object in the given order.
  void activate_loaded(const std::vector<Object*>& objects);

  void destroy(Object& object, float delay = 0.f);
  void destroy(Component& component, float delay = 0.f);
  // Keeps the object's hierarchy alive across scene changes.
  void make_persistent(Object& object);
  // Destroys every object that is not persistent (a scene unload).
  void destroy_scene_objects();
  void notify_scene_unloading();
  void notify_scene_loaded();
  // Scenes loaded so far: a persistent component notices a new scene when this changes.
  uint64_t scenes_loaded() const { return scenes_loaded_; }

  // Look-ups see objects active in the scene unless told otherwise.
  Object* find_with_tag(std::string_view tag) const;
  std::vector<Object*> find_all_with_tag(std::string_view tag) const;
  // A name, or a path from a root ("Canvas/Dialog/Yes").
  Object* find(std::string_view name_or_path, bool include_inactive = false) const;
  template <class T>
  T* find_object_of_type(bool include_inactive = false) const {
    for (Component* c : components_)
      if (auto* t = dynamic_cast<T*>(c); t && visible(*c, include_inactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> find_objects_of_type(bool include_inactive = false) const {
    std::vector<T*> out;
    for (Component* c : components_)
      if (auto* t = dynamic_cast<T*>(c); t && visible(*c, include_inactive)) out.push_back(t);
    return out;
  }
  // The first component that implements `I`, an interface class of its own beside Component.
  template <class I>
  Ref<I> find_interface(bool include_inactive = false) const {
    for (Component* c : components_)
      if (auto* i = dynamic_cast<I*>(c); i && visible(*c, include_inactive))
        return Ref<I>(i, c->anchor());
    return {};
  }
  std::vector<Component*> find_components(const ComponentType& type,
                                          bool include_inactive = false) const;
  // Components of parts a component is built without are known only by their registered
  // type name: these find them, and send them messages by name. The message runs on up to
  // `limit` of them that have the operation, in creation order; returns how many ran it.
  std::vector<Component*> find_components(std::string_view type_name,
                                          bool include_inactive = false) const;
  int send_message_to(std::string_view type_name, std::string_view message, const Arg& arg = {},
                      int limit = std::numeric_limits<int>::max());
  const std::vector<Object*>& roots() const { return roots_; }
  size_t object_count() const { return objects_.size(); }
  // Components ever added: a look-up kept by a caller is stale once this moves.
  uint64_t components_added() const { return components_added_; }
  // The same for components of exactly this type, for a kept look-up of one type.
  uint64_t components_added(const ComponentType& type) const {
    const auto kept = by_type_.find(&type);
    return kept == by_type_.end() ? 0 : kept->second.added;
  }
  // How many components the world calls for one per-frame hook (those whose class overrides it).
  size_t frame_hook_count(FrameHook hook) const { return hooked(hook).size(); }

  // Engine side of components and objects.
  void component_added(Component& c);
  void component_enabled_changed(Component& c);
  void activation_changed(Object& o);
  void invoke(Component& c, std::string_view operation, float delay, float rate);
  void cancel_invoke(const Component& c, std::string_view operation);
  bool is_invoking(const Component& c, std::string_view operation) const;
  void root_added(Object& o);
  void root_removed(Object& o);
  void tag_changed(Object& o, const std::string& old_tag);

 private:
  // The service found for one asked type, by a number each type draws once per process.
  struct ServiceSlot {
    bool looked_up = false;
    void* service = nullptr;  // as the asked type
  };
  static size_t next_service_slot();
  template <class S>
  static size_t service_slot() {
    static const size_t slot = next_service_slot();
    return slot;
  }

  struct TagHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  static bool indexed_tag(std::string_view tag) { return tag != "Untagged"; }

  struct Invoke {
    Component* component;
    std::shared_ptr<Anchor> anchor;
    std::string operation;
    double due;
    float rate;  // below 0: once
  };
  struct DelayedDestroy {
    std::shared_ptr<Anchor> anchor;
    Object* object;
    Component* component;
    double due;
  };

  Object& make_object(std::string name, Transform* parent, bool loading);
  bool visible(const Component& c, bool include_inactive) const;
  void refresh_activation(Object& o);
  void bring_up(Component& c);
  void bring_down(Component& c);
  void object_went_inactive(Object& o);
  void destroy_now(Object& o);
  void destroy_now(Component& c);
  void run_starts();
  void run_hook(FrameHook which, void (Component::*hook)());
  std::vector<Component*>& hooked(FrameHook hook);
  const std::vector<Component*>& hooked(FrameHook hook) const;
  void run_invokes();
  void run_delayed_destroys();
  void free_dead();

  Time time_;
  Random random_;
  Random cosmetic_random_;
  Log log_;
  Scheduler scheduler_{time_};
  std::unique_ptr<SceneManager> scenes_;
  ProfileStore* profile_ = nullptr;
  std::vector<std::unique_ptr<Service>> services_;
  uint64_t scenes_loaded_ = 0;
  mutable std::vector<ServiceSlot> service_slots_;
  std::function<double()> clock_;

  std::vector<std::unique_ptr<Object>> objects_;  // creation order
  std::vector<Object*> roots_;
  uint64_t objects_made_ = 0;
  // Objects by tag, in creation order, destroyed ones until they are freed; "Untagged" is
  // left out (nearly every object has it) and found by a scan.
  std::unordered_map<std::string, std::vector<Object*>, TagHash, std::equal_to<>> tagged_;
  std::vector<Component*> components_;  // creation order; nulls are compacted at frame end
  uint64_t components_added_ = 0;
  // The same components by exact type, in creation order, so a look-up by type walks only its
  // own; `added` counts those ever added.
  struct TypeIndex {
    std::vector<Component*> list;
    uint64_t added = 0;
  };
  std::unordered_map<const ComponentType*, TypeIndex> by_type_;
  // Per hook, in creation order, the components whose class overrides it.
  std::vector<Component*> update_hooked_, late_update_hooked_, fixed_update_hooked_;
  std::vector<Component*> pending_start_;
  std::vector<Invoke> invokes_;
  std::vector<DelayedDestroy> delayed_destroys_;
  float fixed_accumulator_ = 0.f;
  bool has_dead_ = false;
  bool development_build_ = false;
};

}  // namespace zx
