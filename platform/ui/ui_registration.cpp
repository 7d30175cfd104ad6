/*
 * Adds the UI component types to the registry the caller passes in, one add per type and nothing
 * else; a new UI component needs its own add here to be registered along with the rest.
 */
#include "platform/ui/ui_registration.h"

#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/localization.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/save_notice.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "platform/ui/world_anchor.h"

namespace zx {

void register_ui_components(Registry& r) {
  r.add<Canvas>();
  r.add<RectTransform>();
  r.add<Image>();
  r.add<RawImage>();
  r.add<Text>();
  r.add<Button>();
  r.add<Toggle>();
  r.add<Slider>();
  r.add<LocalizedText>();
  r.add<LanguageSetter>();
  r.add<SaveNotice>();
  r.add<WorldAnchor>();
}

}  // namespace zx
