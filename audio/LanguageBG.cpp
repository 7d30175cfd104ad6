#include "audio/LanguageBG.h"

#include "platform/ui/localization.h"

void LanguageBG::describe(zx::Describe<LanguageBG>&) {}

void LanguageBG::on_enable() {
  const auto* setter = object().get_component<zx::LanguageSetter>();
  const auto* loc = world().service<zx::Localization>();
  const auto& children = transform().children();
  // A button without its highlight or its setter is left alone.
  if (!setter || !loc || children.size() < 3) return;
  children[2]->object().set_active(setter->language == loc->current());
}
