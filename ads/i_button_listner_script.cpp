/*
 * Sends the privacy button's animator two opposite flags on each press. Starting from alter =
 * true, the first press sets move_out true and move_back false, and the second press reverses
 * both.
 */
#include "ads/i_button_listner_script.h"

#include "platform/anim/animator.h"
#include "platform/core/object.h"

void i_button_listner_script::describe(zx::Describe<i_button_listner_script>& d) {
  d.field("privacy_policy_button", &i_button_listner_script::privacy_policy_button)
      .field("alter", &i_button_listner_script::alter)
      .op("i_button_listner", &i_button_listner_script::i_button_listner);
}

void i_button_listner_script::i_button_listner() {
  zx::Animator* animator =
      privacy_policy_button ? privacy_policy_button->get_component<zx::Animator>() : nullptr;
  const bool out = alter;
  // The flip comes before the animator check, so presses made without an animator still count.
  alter = !alter;
  if (!animator) return;
  animator->set_bool("move_out", out);
  animator->set_bool("move_back", !out);
}
