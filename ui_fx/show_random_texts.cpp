#include "ui_fx/show_random_texts.h"

#include "platform/core/world.h"
#include "platform/ui/text.h"

void show_random_texts::describe(zx::Describe<show_random_texts>& d) {
  d.field("texts", &show_random_texts::texts);
}

void show_random_texts::start() {
  zx::Text* text = object().get_component<zx::Text>();
  if (!text || texts.empty()) return;
  const int i = world().random().range(0, static_cast<int>(texts.size()));
  text->set_text(texts[static_cast<size_t>(i)]);
}
