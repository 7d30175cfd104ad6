#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/arg.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/transform.h"

namespace zx {

class World;

// A scene object: name, tag, layer, own active flag, transform and components.
class Object {
 public:
  Object(World& world, std::string name);
  ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  World& world() const { return world_; }
  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  const std::string& name() const { return name_; }
  void set_name(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void set_tag(std::string tag);
  bool compare_tag(std::string_view tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  void set_layer(int layer);
  // Path from the root of its hierarchy, "Canvas/Dialog/Yes".
  std::string path() const;

  bool active_self() const { return active_self_; }
  bool active_in_scene() const { return active_in_scene_; }
  void set_active(bool active);

  bool destroyed() const { return !anchor_->alive; }
  Ref<Object> ref() { return Ref<Object>(this, anchor_); }
  const std::shared_ptr<Anchor>& anchor() const { return anchor_; }
  bool persistent() const;

  Component* add_component(const ComponentType& type);
  template <class T>
  T* add_component() {
    return static_cast<T*>(add_component(T::static_type()));
  }

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  Component* get_component(const ComponentType& type) const;
  // By registered type name, for a part a component is built without (see World).
  Component* get_component(std::string_view type_name) const;
  template <class T>
  T* get_component() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed()) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> get_components() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed()) out.push_back(t);
    return out;
  }
  // Handles to the components of this object that implement `I`, an interface class of
  // their own beside Component: the first one, and all of them.
  template <class I>
  Ref<I> get_interface() const {
    for (auto& c : components_)
      if (auto* i = dynamic_cast<I*>(c.get()); i && !c->destroyed()) return Ref<I>(i, c->anchor());
    return {};
  }
  template <class I>
  std::vector<Ref<I>> get_interfaces() const {
    std::vector<Ref<I>> out;
    for (auto& c : components_)
      if (auto* i = dynamic_cast<I*>(c.get()); i && !c->destroyed())
        out.emplace_back(i, c->anchor());
    return out;
  }
  // This object and its descendants, depth first.
  template <class T>
  T* get_component_in_children(bool include_inactive = false) {
    T* found = nullptr;
    visit_tree(include_inactive, [&](Object& o) {
      if (!found) found = o.get_component<T>();
      return found == nullptr;
    });
    return found;
  }
  template <class T>
  std::vector<T*> get_components_in_children(bool include_inactive = false) {
    std::vector<T*> out;
    visit_tree(include_inactive, [&](Object& o) {
      for (T* t : o.get_components<T>()) out.push_back(t);
      return true;
    });
    return out;
  }
  // This object and its ancestors, nearest first.
  template <class T>
  T* get_component_in_parent(bool include_inactive = false) {
    for (Transform* t = &transform_; t; t = t->parent()) {
      Object& o = t->object();
      if (!include_inactive && !o.active_in_scene()) continue;
      if (T* c = o.get_component<T>()) return c;
    }
    return nullptr;
  }

  // Runs the operation `name` on every component of this object that has one. Nothing
  // happens when none has.
  void send_message(std::string_view name, const Arg& arg = {});
  // The same on this object and every descendant.
  void broadcast_message(std::string_view name, const Arg& arg = {});

  Object* find_child(std::string_view path) const;

  // Visits this object and its descendants depth first while `fn` returns true; inactive
  // branches are skipped unless asked for.
  template <class Fn>
  bool visit_tree(bool include_inactive, Fn&& fn) {
    if (!include_inactive && !active_in_scene_) return true;
    if (destroyed()) return true;
    if (!fn(*this)) return false;
    for (Transform* c : transform_.children())
      if (!c->object().visit_tree(include_inactive, fn)) return false;
    return true;
  }

 private:
  friend class World;
  friend class Transform;

  World& world_;
  std::string name_;
  std::string tag_ = "Untagged";
  uint64_t serial_ = 0;  // creation order, for the world's tag index
  int layer_ = 0;
  bool active_self_ = true;
  bool active_in_scene_ = false;
  bool persistent_ = false;  // on roots only
  bool in_loading_ = false;  // built but not yet activated by a scene load
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
  std::shared_ptr<Anchor> anchor_ = std::make_shared<Anchor>();
};

}  // namespace zx
