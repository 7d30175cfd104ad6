#include "ui_fx/show_random_texts.h"

#include "platform/core/world.h"
#include "platform/ui/localization.h"
#include "platform/ui/text.h"

void show_random_texts::describe(zx::Describe<show_random_texts>& d) {
  d.field("texts", &show_random_texts::texts);
}

void show_random_texts::start() {
  zx::Text* text = object().get_component<zx::Text>();
  if (!text || texts.empty()) return;
  const int i = world().cosmetic_random().range(0, static_cast<int>(texts.size()));
  // Entries are English texts: shown in the language in use, where a table has them.
  const std::string& picked = texts[static_cast<size_t>(i)];
  const auto* loc = world().service<zx::Localization>();
  text->set_text(loc ? loc->text(picked) : picked);
}
