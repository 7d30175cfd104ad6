#pragma once

#include <glm/glm.hpp>

#include "ui_fx/curve_tween.h"

// A widget that slides in from `quickSlideDistance` off its rest position. A widget with a
// RectTransform slides by its anchored position (what lays it out), anything else by its
// local position.
class slide_tween : public curve_tween {
 public:
  glm::vec3 targetToReach{0.f};

  void awake() override;
  // Back to the rest position at once.
  void set_defined_pos();

 protected:
  void place_at_start(bool first) override;
  void blend(float factor) override;
  void advanced(float before) override;
  bool held() const override;

  glm::vec3 position() const;
  void set_position(const glm::vec3& p);
};

template <class T>
void describe_slide_tween(zx::Describe<T>& d) {
  describe_curve_tween(d, true);
  d.field("targetToReach", static_cast<glm::vec3 T::*>(&T::targetToReach))
      .op("set_defined_pos", static_cast<void (T::*)()>(&T::set_defined_pos));
}
