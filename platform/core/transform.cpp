/*
 * Stores poses relative to the parent and works world poses out on demand by walking up the
 * hierarchy; no world matrix is cached. Pose reads and writes first settle a deferred placement,
 * and writes end in changed(), which tells the listeners of the subtree. Each transform also
 * counts the listeners on itself and below, so a change of parent has to move that count from the
 * old ancestors to the new ones, and has to keep the world's list of roots in step.
 */
#include "platform/core/transform.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/matrix_decompose.hpp>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/world.h"

namespace zx {

void Transform::place_deferred() {
  // Quietly: the listeners heard of the move when it was deferred.
  TransformPlacer* p = deferred_;
  // Cleared before place() runs, so a placer that reads this transform does not end up here again.
  deferred_ = nullptr;
  p->place(local_position_, local_rotation_);
}

void Transform::set_local_rotation(const glm::quat& r) {
  // A pending placement must land first, or it would later overwrite the rotation set here.
  settle();
  local_rotation_ = glm::normalize(r);
  changed();
}
glm::vec3 Transform::local_euler_angles() const { return to_euler(local_rotation()); }
void Transform::set_local_euler_angles(const glm::vec3& d) {
  settle();
  local_rotation_ = from_euler(d);
  changed();
}

glm::mat4 Transform::local_matrix() const {
  settle();
  // Translation, rotation, scale: a point is scaled first, then turned, then moved.
  glm::mat4 m = glm::translate(glm::mat4(1.f), local_position_);
  m *= glm::mat4_cast(local_rotation_);
  return glm::scale(m, local_scale_);
}

glm::mat4 Transform::local_to_world() const {
  return parent_ ? parent_->local_to_world() * local_matrix() : local_matrix();
}

// Needs a non-zero scale on each axis all the way up; a zero makes the matrix singular.
glm::mat4 Transform::world_to_local() const { return glm::inverse(local_to_world()); }

glm::vec3 Transform::position() const {
  settle();
  return parent_ ? parent_->transform_point(local_position_) : local_position_;
}

void Transform::set_position(const glm::vec3& p) {
  settle();
  local_position_ = parent_ ? parent_->inverse_transform_point(p) : p;
  changed();
}

glm::quat Transform::rotation() const {
  settle();
  // Combines rotations only, so scale in the ancestors does not bend the result.
  return parent_ ? glm::normalize(parent_->rotation() * local_rotation_) : local_rotation_;
}

void Transform::set_rotation(const glm::quat& r) {
  settle();
  // Solves world = parent * local for local: under a parent turned 90 degrees, a world turn of 120
  // about the same axis is stored as 30.
  local_rotation_ =
      glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * glm::normalize(r) : r);
  changed();
}

glm::vec3 Transform::euler_angles() const { return to_euler(rotation()); }
void Transform::set_euler_angles(const glm::vec3& d) { set_rotation(from_euler(d)); }

glm::vec3 Transform::lossy_scale() const {
  settle();
  // A per-axis product that ignores rotation, so it is only approximate when a turned child sits
  // under a parent scaled unevenly.
  return parent_ ? parent_->lossy_scale() * local_scale_ : local_scale_;
}

void Transform::set_position_and_rotation(const glm::vec3& p, const glm::quat& r) {
  set_position(p);
  set_rotation(r);
}

glm::vec3 Transform::forward() const { return rotation() * kForward; }
glm::vec3 Transform::right() const { return rotation() * kRight; }
glm::vec3 Transform::up() const { return rotation() * kUp; }
void Transform::set_forward(const glm::vec3& f) { set_rotation(look_rotation(f, kUp, rotation())); }

glm::vec3 Transform::transform_point(const glm::vec3& p) const {
  return glm::vec3(local_to_world() * glm::vec4(p, 1.f));
}
glm::vec3 Transform::inverse_transform_point(const glm::vec3& p) const {
  return glm::vec3(world_to_local() * glm::vec4(p, 1.f));
}
glm::vec3 Transform::transform_direction(const glm::vec3& d) const { return rotation() * d; }
glm::vec3 Transform::inverse_transform_direction(const glm::vec3& d) const {
  return glm::inverse(rotation()) * d;
}
glm::vec3 Transform::transform_vector(const glm::vec3& v) const {
  // With w = 0 the translation drops out; transform_point() passes 1 to include it.
  return glm::vec3(local_to_world() * glm::vec4(v, 0.f));
}

void Transform::look_at(const glm::vec3& target, const glm::vec3& up) {
  set_rotation(look_rotation(target - position(), up, rotation()));
}

void Transform::translate(const glm::vec3& delta, Space space) {
  set_position(position() + (space == Space::Self ? transform_direction(delta) : delta));
}

void Transform::rotate(const glm::vec3& euler_degrees, Space space) {
  const glm::quat q = from_euler(euler_degrees);
  // local_rotation_ is read directly below, before set_local_rotation() gets to settle it.
  settle();
  if (space == Space::Self)
    set_local_rotation(local_rotation_ * q);
  else
    set_rotation(q * rotation());
}

// Swings the position about the point and turns the transform by the same amount. At (1, 0, 0), 90
// degrees about +Y through the origin leads to (0, 0, -1). The axis must not be zero, as it is
// normalized.
void Transform::rotate_around(const glm::vec3& point, const glm::vec3& axis, float degrees) {
  const glm::quat q = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
  set_position(point + q * (position() - point));
  set_rotation(q * rotation());
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

// Duplicates are not filtered: a listener added twice is told twice and has to be removed twice.
void Transform::add_listener(TransformListener& l) {
  listeners_.push_back(&l);
  count_listeners(1);
}

void Transform::remove_listener(TransformListener& l) {
  auto it = std::find(listeners_.begin(), listeners_.end(), &l);
  // An unknown listener must not lower the counts.
  if (it == listeners_.end()) return;
  listeners_.erase(it);
  count_listeners(-1);
}

void Transform::count_listeners(int delta) {
  for (Transform* t = this; t; t = t->parent_) t->listened_below_ += delta;
}

void Transform::tell_own() {
  for (TransformListener* l : listeners_) l->transform_changed();
}

void Transform::tell_subtree() {
  // Marked before anyone is told, so a listener that moves this transform in reply does not set
  // off a second telling in the same round.
  told_in_ = tell_round_;
  tell_own();
  for (Transform* c : children_)
    if (c->listened_below_ > 0) c->tell_subtree();
}

// Leaves the transform without a parent and outside the root list; set_parent() then gives it a
// new place, while destruction leaves it so. Its own listener count stays, to be added to the new
// ancestors.
void Transform::detach() {
  if (listened_below_ > 0)
    for (Transform* t = parent_; t; t = t->parent_) t->listened_below_ -= listened_below_;
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    parent_ = nullptr;
  } else {
    object_.world().root_removed(object_);
  }
}

void Transform::set_parent(Transform* parent, bool keep_world_pose) {
  // A parent from its own subtree would close a loop, and the walks up the hierarchy would not
  // end.
  if (parent == parent_ || parent == this || (parent && parent->is_child_of(*this))) return;
  // Read before detach(), while the old parent still counts.
  const glm::vec3 p = position();
  const glm::quat r = rotation();
  const glm::vec3 s = lossy_scale();
  detach();
  parent_ = parent;
  if (parent_)
    parent_->children_.push_back(this);
  else
    object_.world().root_added(object_);
  if (listened_below_ > 0)
    for (Transform* t = parent_; t; t = t->parent_) t->listened_below_ += listened_below_;
  if (keep_world_pose) {
    set_position(p);
    set_rotation(r);
    const glm::vec3 ps = parent_ ? parent_->lossy_scale() : glm::vec3(1.f);
    // World scale 2 under a parent scale of 4 becomes local 0.5. On an axis where the parent's
    // scale is 0, the old world scale is taken as it is.
    local_scale_ = glm::vec3(ps.x != 0 ? s.x / ps.x : s.x, ps.y != 0 ? s.y / ps.y : s.y,
                             ps.z != 0 ? s.z / ps.z : s.z);
  }
  changed();
  // The new parent may be active where the old one was not, or the reverse.
  object_.world().activation_changed(object_);
}

// Follows the first living child of each name and does not go back: with two children "A" of which
// only the second has a "B", "A/B" gives null. An empty path gives the transform itself.
Transform* Transform::find(std::string_view path) const {
  const Transform* t = this;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : t->children_)
      if (c->object().name() == part && !c->object().destroyed()) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    t = next;
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return const_cast<Transform*>(t);
}

// A transform counts as a child of itself, which set_parent() and other callers have to allow for.
bool Transform::is_child_of(const Transform& other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &other) return true;
  return false;
}

size_t Transform::sibling_index() const {
  if (!parent_) return 0;
  auto& sib = parent_->children_;
  return static_cast<size_t>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

// Changes only the order among siblings; the pose stays, so listeners are not told.
void Transform::set_as_last_sibling() {
  if (!parent_) return;
  auto& sib = parent_->children_;
  sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  sib.push_back(this);
}

void Transform::set_as_first_sibling() {
  if (!parent_) return;
  auto& sib = parent_->children_;
  sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  sib.insert(sib.begin(), this);
}

}  // namespace zx
