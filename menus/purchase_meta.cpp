/*
 * Writes the offer's price on its label at start. An offer that valid() rejects shows a dash and
 * has its button disabled; a price of 0 is accepted.
 */
#include "menus/purchase_meta.h"

#include <string>

#include "platform/ui/button.h"

void purchase_meta::describe(zx::Describe<purchase_meta>& d) {
  d.field("text_label", &purchase_meta::text_label)
      .field("number_of_items", &purchase_meta::number_of_items)
      .field("price", &purchase_meta::price);
}

void purchase_meta::start() {
  if (text_label) text_label->set_text(valid() ? std::to_string(price) : "-");
  if (!valid())
    if (zx::Button* b = object().get_component<zx::Button>()) b->interactable = false;
}
