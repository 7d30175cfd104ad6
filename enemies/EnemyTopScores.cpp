/*
 * Shows a random number at this object's place on each call of pool() or single(), then lets it
 * rise and fade over kShowTime. Both go through Show, which resets the text and enters it in
 * shown_; update moves and fades those entries and switches each text off at the end. An inactive
 * text counts as free, which is how pool() finds one to use again.
 */
#include "enemies/EnemyTopScores.h"

#include <algorithm>
#include <string>

#include "platform/core/math.h"
#include "platform/core/world.h"
#include "platform/scene/scene_manager.h"
#include "platform/ui/text.h"
#include "platform/ui/world_anchor.h"

void EnemyTopScores::describe(zx::Describe<EnemyTopScores>& d) {
  d.field("mainCam", &EnemyTopScores::mainCam)
      .field("EnemyTopScoresTextGO", &EnemyTopScores::EnemyTopScoresTextGO)
      .field("EnemyTopScoresTextObject", &EnemyTopScores::EnemyTopScoresTextObject)
      .op("pool", &EnemyTopScores::pool)
      .op("single", &EnemyTopScores::single);
}

void EnemyTopScores::awake() {
  if (!mainCam)
    if (zx::Camera* cam = zx::Camera::main(world())) mainCam = zx::ref_to(*cam);
}

void EnemyTopScores::update() {
  // Asked again while mainCam is null, for a camera that was not there yet in awake.
  if (!mainCam)
    if (zx::Camera* cam = zx::Camera::main(world())) mainCam = zx::ref_to(*cam);
  if (mainCam) {
    const glm::vec3 to = mainCam->transform().position() - transform().position();
    transform().set_rotation(zx::look_rotation(-to, zx::kUp, transform().rotation()));
  }
  const float dt = world().time().delta_time();
  for (Shown& s : shown_) {
    if (!s.text || !s.text->active_self()) continue;
    s.since += dt;
    zx::Transform& t = s.text->transform();
    t.set_position(t.position() + zx::kUp * kRiseSpeed * dt);
    // At 0.25 s the alpha is 0.75; the clamp keeps a long last frame from going below 0.
    if (auto* label = s.text->get_component<zx::Text>())
      label->color.a = std::clamp(1.f - s.since / kShowTime, 0.f, 1.f);
    if (s.since >= kShowTime) s.text->set_active(false);
  }
  // Erased after the loop, since erasing inside it would break the iteration.
  std::erase_if(shown_, [](const Shown& s) { return !s.text || !s.text->active_self(); });
}

void EnemyTopScores::Show(zx::Object& text) {
  text.set_active(true);
  if (auto* label = text.get_component<zx::Text>()) {
    // The number is only shown, never paid: it must not shift a seeded battle.
    label->text = std::to_string(world().cosmetic_random().range(kScoreMin, kScoreMax + 1));
    label->color.a = 1.f;
  }
  text.transform().set_position(transform().position());
  // The canvas draws in screen space; the text keeps its world point and is placed on the
  // screen where that point shows, through the canvas's camera.
  if (auto* anchor = text.get_component<zx::WorldAnchor>()) {
    anchor->camera = mainCam;
    anchor->place();
  }
  // A text shown again while still rising, as single() can do, must have one entry: two would move
  // it twice per frame, and the older clock would switch it off early.
  std::erase_if(shown_, [&](const Shown& s) { return s.text.get() == &text; });
  shown_.push_back({text.ref(), 0.f});
}

void EnemyTopScores::pool() {
  for (zx::Ref<zx::Object>& t : EnemyTopScoresTextGOList)
    if (t && !t->active_self()) {
      Show(*t);
      return;
    }
  if (!EnemyTopScoresTextGO || !world().has_scenes()) return;
  zx::Object* made = world().scenes().instantiate(EnemyTopScoresTextGO, &transform());
  if (!made) return;
  EnemyTopScoresTextGOList.push_back(made->ref());
  Show(*made);
}

void EnemyTopScores::single() {
  if (EnemyTopScoresTextObject) Show(*EnemyTopScoresTextObject);
}
