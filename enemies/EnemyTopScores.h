#pragma once

#include <vector>

#include "platform/core/assets.h"
#include "platform/render/camera.h"
#include "platform/scene/describe.h"

// The floating scores above a droid: each hit shows a number that turns to the camera, rises
// and goes. Score texts are reused once they have gone.
class EnemyTopScores : public zx::Component {
  ZX_COMPONENT(EnemyTopScores)
 public:
  static constexpr int kScoreMin = 10;
  static constexpr int kScoreMax = 29;
  static constexpr float kShowTime = 1.f;  // seconds a score stays
  static constexpr float kRiseSpeed = 1.f;

  zx::Ref<zx::Camera> mainCam;
  zx::TemplateRef EnemyTopScoresTextGO;          // the template of a score text
  zx::Ref<zx::Object> EnemyTopScoresTextObject;  // the single text of single()
  std::vector<zx::Ref<zx::Object>> EnemyTopScoresTextGOList;

  void awake() override;
  void update() override;

  void pool();
  void single();

 private:
  void Show(zx::Object& text);
  struct Shown {
    zx::Ref<zx::Object> text;
    float since = 0.f;
  };
  std::vector<Shown> shown_;
};
