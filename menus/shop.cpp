/*
 * Stateless helpers for the selection pages and stores: the caller passes in the world or the
 * object list, and nothing is kept between calls. Model numbers start at 1, and showing, checking
 * and stepping all follow that numbering. Price text has to pass a strict parse before it becomes
 * a number.
 */
#include "menus/shop.h"

#include <charconv>
#include <string>

#include "menus/main_menu_1.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/scene/describe.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "state/show_values.h"

namespace shop {

std::optional<int> parse_price(std::string_view text) {
  if (text.empty()) return std::nullopt;
  // std::from_chars accepts a leading minus, so a text such as "-50" has to be turned away here.
  for (char c : text)
    if (c < '0' || c > '9') return std::nullopt;
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Digits alone can still be too large: "99999999999" does not fit a 32-bit int, sets the error
  // and ends as no price.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<int> price_on_label(zx::Object* label, zx::Object* buy_button) {
  if (!label) return std::nullopt;
  const zx::Text* text = label->get_component<zx::Text>();
  std::optional<int> price = text ? parse_price(text->text) : std::nullopt;
  if (!price) {
    zx::Button* button = buy_button ? buy_button->get_component<zx::Button>()
                                    : label->get_component_in_parent<zx::Button>(true);
    if (button) button->interactable = false;
    label->world().log().once(zx::LogLevel::Warning,
                              "price label " + label->path() + " does not read as a price");
  }
  return price;
}

void sound(zx::World& world, const char* message) {
  if (zx::Camera* cam = zx::Camera::main(world)) cam->object().send_message(message);
}

void set_active(const zx::Ref<zx::Object>& o, bool on) {
  if (o) o->set_active(on);
}

void show_only(const std::vector<zx::Ref<zx::Object>>& models, int n) {
  // An n without a model, such as the -1 that buy_weapon passes, hides them all.
  for (size_t j = 1; j < models.size(); ++j) set_active(models[j], static_cast<int>(j) == n);
}

int usable_number(const std::vector<zx::Ref<zx::Object>>& models, int n) {
  return n >= 1 && n < static_cast<int>(models.size()) ? n : 1;
}

int next_number(int n, int total) {
  return n >= total || n < 1 ? 1 : n + 1;
}

int previous_number(int n, int total) {
  // With a total of 3, going back from 1 gives 3; max keeps the result at 1 when the total is 0 or
  // negative.
  return n <= 1 || n > total ? std::max(total, 1) : n - 1;
}

zx::Object* menu_page(zx::World& world, std::string_view field) {
  main_menu_1* menu = main_menu_1::instance.get();
  if (!menu) return nullptr;
  const zx::FieldDesc* f = menu->type().find_field(field);
  // A menu that does not point at its pages finds them by the names the scene gives them.
  if (!f) return world.find(field, true);
  const zx::Json path = menu->type().write_field(*menu, *f);
  return path.is_string() ? world.find(path.get<std::string>(), true) : nullptr;
}

void refresh_labels(zx::World& world) {
  show_values::show_all(world);
}

}  // namespace shop
