/*
 * Merges what a bot wrote into the public input fields with what the device reports, once per
 * update. Two tables pair each field with a device name and its merge rule, and one loop per table
 * applies them. After a merge the fields hold a mix of both sources, so the bot's own request is
 * kept apart in the bot arrays. Without that split the device's share would come back in the next
 * merge as if a bot had asked for it.
 */
#include "player/InputControl.h"

#include <algorithm>

#include "platform/core/world.h"
#include "platform/input/input.h"

namespace {

struct AxisSlot {
  float InputControl::*field;
  const char* device;
  bool per_frame;  // a bot's value counts for one frame
  bool clamped;
};

// A row's position is also its index in Sample and in the shown and bot arrays.
const AxisSlot kAxisSlots[] = {
    {&InputControl::moveX, "Horizontal", false, true},
    {&InputControl::moveY, "Vertical", false, true},
    {&InputControl::lookX, "Mouse X", true, false},
    {&InputControl::lookY, "Mouse Y", true, false},
};

// The edge picks the device call and also how long a bot's value lasts: an untouched Press falls
// back to false at the next merge, an untouched Hold stays.
enum class Edge { Press, Hold };

struct FlagSlot {
  bool InputControl::*field;
  const char* device;
  Edge edge;
};

// One button may feed two rows, as "Fire1" does for firePress and fireHold.
const FlagSlot kFlagSlots[] = {
    {&InputControl::firePress, "Fire1", Edge::Press},
    {&InputControl::fireHold, "Fire1", Edge::Hold},
    {&InputControl::zoomPress, "Fire2", Edge::Press},
    {&InputControl::zoomHold, "Fire2", Edge::Hold},
    {&InputControl::reloadPress, "Reload", Edge::Press},
    {&InputControl::jumpPress, "Jump", Edge::Press},
    {&InputControl::jumpHold, "Jump", Edge::Hold},
    {&InputControl::crouchPress, "Crouch", Edge::Press},
    {&InputControl::pronePress, "Prone", Edge::Press},
    {&InputControl::sprintHold, "Sprint", Edge::Hold},
    {&InputControl::meleePress, "Melee", Edge::Press},
    {&InputControl::grenadeHold, "Grenade", Edge::Hold},
    {&InputControl::usePress, "Use", Edge::Press},
    {&InputControl::selectNextPress, "NextWeapon", Edge::Press},
    {&InputControl::selectPrevPress, "PrevWeapon", Edge::Press},
    {&InputControl::toggleCameraDown, "ToggleCamera", Edge::Press},
    {&InputControl::toggleCameraHold, "ToggleCamera", Edge::Hold},
    {&InputControl::leanLeftHold, "LeanLeft", Edge::Hold},
    {&InputControl::leanRightHold, "LeanRight", Edge::Hold},
};

// kAxes and kFlags are private to the class, so their values stand here as plain numbers. Adding
// or removing a row means changing the header's count and this line together, because the loops
// index the tables by those counts.
static_assert(std::size(kAxisSlots) == 4 && std::size(kFlagSlots) == 19);

}  // namespace

struct InputControl::Sample {
  std::array<float, kAxes> axes{};
  std::array<bool, kFlags> flags{};
};

void InputControl::describe(zx::Describe<InputControl>& d) {
  d.field("moveX", &InputControl::moveX)
      .field("moveY", &InputControl::moveY)
      .field("lookX", &InputControl::lookX)
      .field("lookY", &InputControl::lookY)
      .field("firePress", &InputControl::firePress)
      .field("fireHold", &InputControl::fireHold)
      .field("zoomPress", &InputControl::zoomPress)
      .field("zoomHold", &InputControl::zoomHold)
      .field("reloadPress", &InputControl::reloadPress)
      .field("jumpPress", &InputControl::jumpPress)
      .field("jumpHold", &InputControl::jumpHold)
      .field("crouchPress", &InputControl::crouchPress)
      .field("pronePress", &InputControl::pronePress)
      .field("sprintHold", &InputControl::sprintHold)
      .field("meleePress", &InputControl::meleePress)
      .field("grenadeHold", &InputControl::grenadeHold)
      .field("usePress", &InputControl::usePress)
      .field("selectNextPress", &InputControl::selectNextPress)
      .field("selectPrevPress", &InputControl::selectPrevPress)
      .field("toggleCameraDown", &InputControl::toggleCameraDown)
      .field("toggleCameraHold", &InputControl::toggleCameraHold)
      .field("leanLeftHold", &InputControl::leanLeftHold)
      .field("leanRightHold", &InputControl::leanRightHold)
      .field("deviceLookScale", &InputControl::deviceLookScale)
      .field("readDevice", &InputControl::readDevice);
}

// With readDevice off or no Input service the sample stays all zero and false, which adds nothing
// in the merge and leaves the bot's values alone.
InputControl::Sample InputControl::read_device() {
  Sample s;
  zx::Input* input = readDevice ? world().service<zx::Input>() : nullptr;
  if (!input) return s;
  for (size_t i = 0; i < kAxes; ++i) {
    const AxisSlot& slot = kAxisSlots[i];
    // Look takes the raw axis and turns it into degrees: a reading of 3 with deviceLookScale 2
    // gives 6. Movement takes the plain axis, unscaled.
    s.axes[i] = slot.per_frame ? input->get_axis_raw(slot.device) * deviceLookScale
                               : input->get_axis(slot.device);
  }
  for (size_t i = 0; i < kFlags; ++i) {
    const FlagSlot& slot = kFlagSlots[i];
    s.flags[i] = slot.edge == Edge::Press ? input->get_button_down(slot.device)
                                          : input->get_button(slot.device);
  }
  return s;
}

void InputControl::update() {
  const Sample device = read_device();
  for (size_t i = 0; i < kAxes; ++i) {
    const AxisSlot& slot = kAxisSlots[i];
    float& value = this->*slot.field;
    const bool written = value != shown_axes_[i];
    if (written)
      bot_axes_[i] = value;
    else if (slot.per_frame)
      bot_axes_[i] = 0.f;
    // The sum starts from the bot's own value, not from the field. If a bot writes moveX 0.5 while
    // the stick gives 0.8, the field shows 1.3 clamped to 1. Once the stick is released it shows
    // 0.5 again.
    value = bot_axes_[i] + device.axes[i];
    if (slot.clamped) value = std::clamp(value, -1.f, 1.f);
    // Must be taken after the clamp; otherwise the clamped field would differ from it next frame
    // and count as written.
    shown_axes_[i] = value;
  }
  for (size_t i = 0; i < kFlags; ++i) {
    const FlagSlot& slot = kFlagSlots[i];
    bool& value = this->*slot.field;
    const bool written = value != shown_flags_[i];
    if (written)
      bot_flags_[i] = value;
    else if (slot.edge == Edge::Press)
      bot_flags_[i] = false;
    // Either source is enough: a bot writing false to a Hold field withdraws only its own request,
    // and the field stays true while the device button is down.
    value = bot_flags_[i] || device.flags[i];
    shown_flags_[i] = value;
  }
}
