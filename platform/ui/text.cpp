/*
 * Copies the label into a draw item, a negative font size becoming 0. The size is still in canvas
 * units here; build_ui_draw_list scales it to the screen.
 */
#include "platform/ui/text.h"

#include <algorithm>

#include "platform/ui/ui_draw.h"

namespace zx {

void Text::describe(Describe<Text>& d) {
  describe_graphic(d);
  d.field("text", &Text::text)
      .field("font_size", &Text::font_size)
      .field("alignment", &Text::alignment)
      .op("set_text", &Text::set_text);
}

void Text::describe_drawing(UiDrawItem& item) const {
  item.kind = UiDrawItem::Kind::Text;
  item.text = text;
  item.font_size = static_cast<float>(std::max(0, font_size));
  item.alignment = alignment;
}

}  // namespace zx
