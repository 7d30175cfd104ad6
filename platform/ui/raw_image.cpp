/*
 * Hands the draw item both the texture name and the run-time pixels, leaving the choice between
 * them to the drawing side.
 */
#include "platform/ui/raw_image.h"

#include "platform/ui/ui_draw.h"

namespace zx {

void RawImage::describe(Describe<RawImage>& d) {
  describe_graphic(d);
  d.field("texture", &RawImage::texture).op("set_texture", &RawImage::set_texture);
}

void RawImage::describe_drawing(UiDrawItem& item) const {
  item.kind = UiDrawItem::Kind::RawImage;
  item.source = texture;
  item.pixels = pixels;
}

}  // namespace zx
