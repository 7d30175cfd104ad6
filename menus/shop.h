#pragma once

// What the selection pages and the stores share: prices read from labels, the models of a
// page shown one at a time, sounds for the main camera, and the menu's pages by field name.

#include <optional>
#include <string_view>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/ref.h"

namespace zx {
class World;
}

namespace shop {

// A price as a designer writes it: decimal digits only, no sign, no spaces, no more than an
// int holds. Anything else is no price.
std::optional<int> parse_price(std::string_view text);

// The price shown by the label's text. A label that does not read as a price makes its buy
// button unpressable, so a bad price is never charged: `buy_button`, else the button the label
// sits on (its own or the nearest above it).
std::optional<int> price_on_label(zx::Object* label, zx::Object* buy_button = nullptr);

// Sends a sound message to the main camera's `play_fx`; without a camera nothing happens.
void sound(zx::World& world, const char* message);

void set_active(const zx::Ref<zx::Object>& o, bool on);

// Numbered models: slot 0 is never shown. Shows `models[n]` and hides the others from slot 1.
void show_only(const std::vector<zx::Ref<zx::Object>>& models, int n);
// The model number to show for a stored equipped number: itself when a model has it, else 1.
int usable_number(const std::vector<zx::Ref<zx::Object>>& models, int n);
// Browsing: the next and previous of n among 1..total, wrapping at both ends.
int next_number(int n, int total);
int previous_number(int n, int total);

// A page of the menu scene by the name of the menu controller's field that holds it (or, for
// a controller without that field, the page of that name); null when the menu or the page
// is absent.
zx::Object* menu_page(zx::World& world, std::string_view field);

// Every counter label of the scene shows the Profile again.
void refresh_labels(zx::World& world);

}  // namespace shop
