#pragma once

#include <memory>
#include <type_traits>

namespace zx {

// Shared marker that an object or component clears when it is destroyed; handles keep it alive.
struct Anchor {
  bool alive = true;
};

// A handle to an object or component: reads as empty once its target is destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target, std::shared_ptr<Anchor> anchor) : ptr_(target), anchor_(std::move(anchor)) {
    if (!ptr_) anchor_.reset();
  }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : ptr_(other.get_unchecked()), anchor_(other.anchor()) {}

  T* get() const { return anchor_ && anchor_->alive ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }

  void reset() {
    ptr_ = nullptr;
    anchor_.reset();
  }

  // Equality compares targets; every empty handle equals every other empty handle.
  template <class U>
  bool operator==(const Ref<U>& other) const {
    return static_cast<const void*>(get()) == static_cast<const void*>(other.get());
  }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }

  T* get_unchecked() const { return ptr_; }
  const std::shared_ptr<Anchor>& anchor() const { return anchor_; }

 private:
  T* ptr_ = nullptr;
  std::shared_ptr<Anchor> anchor_;
};

// Narrows a handle to a derived type; empty when the target is of another type.
template <class T, class U>
Ref<T> ref_cast(const Ref<U>& r) {
  if (auto* p = dynamic_cast<T*>(r.get())) return Ref<T>(p, r.anchor());
  return {};
}

}  // namespace zx
