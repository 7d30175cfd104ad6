#pragma once

#include <string>

#include "platform/core/world.h"
#include "platform/scene/describe.h"

// Base of a component of which the game keeps exactly one, alive across scene loads.
template <class T>
class Singleton : public zx::Component {
 public:
  static inline zx::Ref<T> mInstance;

  // The one T: the known one, else the single one in the scenes, else a new one. Duplicates
  // are all removed and replaced by a new one.
  static T& Instance(zx::World& world) {
    if (mInstance) return *mInstance;
    const std::string name = T::static_type().name;
    std::vector<T*> found = world.find_objects_of_type<T>(true);
    if (found.size() == 1) {
      T* only = found.front();
      only->object().set_name(name);
      // A found instance must outlive the scene like a created one, or what it holds is lost.
      world.make_persistent(only->object());
      mInstance = zx::ref_to(*only);
      return *only;
    }
    if (found.size() > 1) {
      world.log().error("You have more than one " + name +
                        " in the scene. You only need 1, it's a singleton!");
      for (T* t : found) world.destroy(t->object());
    }
    zx::Object& o = world.create_object(name);
    world.make_persistent(o);
    T* created = o.add_component<T>();
    mInstance = zx::ref_to(*created);
    return *created;
  }

  // Stores the component when it is a T, nothing otherwise.
  static void set_Instance(zx::Component* c) {
    T* t = dynamic_cast<T*>(c);
    mInstance = t ? zx::ref_to(*t) : zx::Ref<T>();
  }
};
