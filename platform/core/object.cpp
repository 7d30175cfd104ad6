/*
 * Changes a scene object's state, manages its components and delivers messages to them by
 * operation name. Setters ignore calls that change nothing, store the new value, and only then
 * notify the world or transform. Destroyed components can remain in the list, so lookups and
 * messages skip them.
 */
#include "platform/core/object.h"

#include <utility>

#include "platform/core/world.h"
#include "platform/scene/describe.h"

namespace zx {

// The transform gets a reference to a half-built object: components_ and anchor_ are declared
// after it and do not exist yet.
Object::Object(World& world, std::string name)
    : world_(world), name_(std::move(name)), transform_(*this) {}

Object::~Object() = default;

void Object::set_tag(std::string tag) {
  if (tag == tag_) return;
  // The world is given the old tag because the object already carries the new one.
  std::string old = std::exchange(tag_, std::move(tag));
  world_.tag_changed(*this, old);
}

void Object::set_layer(int layer) {
  if (layer < 0 || layer >= 32 || layer == layer_) return;
  layer_ = layer;
  transform_.tell_own();
}

std::string Object::path() const {
  std::string p = name_;
  for (Transform* t = transform_.parent(); t; t = t->parent()) p = t->object().name() + "/" + p;
  return p;
}

void Object::set_active(bool active) {
  if (active_self_ == active || destroyed()) return;
  active_self_ = active;
  world_.activation_changed(*this);
}

bool Object::persistent() const {
  const Transform* t = &transform_;
  while (t->parent()) t = t->parent();
  return t->object().persistent_;
}

Component* Object::add_component(const ComponentType& type) {
  std::unique_ptr<Component> c = type.create();
  // The owner is set after create(), so a component's constructor cannot use it, but before the
  // world hears of the component.
  c->object_ = this;
  Component* raw = c.get();
  components_.push_back(std::move(c));
  world_.component_added(*raw);
  return raw;
}

Component* Object::get_component(const ComponentType& type) const {
  // Matches the exact type by address; the template overload also accepts derived types.
  for (auto& c : components_)
    if (&c->type() == &type && !c->destroyed()) return c.get();
  return nullptr;
}

Component* Object::get_component(std::string_view type_name) const {
  for (auto& c : components_)
    if (c->type().name == type_name && !c->destroyed()) return c.get();
  return nullptr;
}

void Object::send_message(std::string_view name, const Arg& arg) {
  if (destroyed()) return;
  // Index loop: a receiver may add components to this object.
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (!c->destroyed()) call_operation(*c, name, arg);
  }
}

void Object::broadcast_message(std::string_view name, const Arg& arg) {
  // Targets are gathered before any message runs, so receivers may alter the tree; objects
  // destroyed meanwhile read as empty and are skipped.
  std::vector<Ref<Object>> targets;
  visit_tree(true, [&](Object& o) {
    targets.push_back(o.ref());
    return true;
  });
  for (auto& t : targets)
    if (t) t->send_message(name, arg);
}

Object* Object::find_child(std::string_view path) const {
  Transform* t = transform_.find(path);
  return t ? &t->object() : nullptr;
}

}  // namespace zx
