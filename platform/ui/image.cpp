#include "platform/ui/image.h"

#include "platform/ui/ui_draw.h"

namespace zx {

void Image::describe(Describe<Image>& d) {
  describe_graphic(d);
  d.field("sprite", &Image::sprite)
      .field("image_type", &Image::image_type)
      .field("fill_method", &Image::fill_method)
      .field("fill_origin", &Image::fill_origin)
      .field("fill_clockwise", &Image::fill_clockwise)
      .field("fill_amount", &Image::fill_amount_)
      .op("set_fill_amount", &Image::set_fill_amount);
}

void Image::describe_drawing(UiDrawItem& item) const {
  item.kind = UiDrawItem::Kind::Image;
  item.source = sprite.name;
  item.image_type = image_type;
  item.fill_method = fill_method;
  item.fill_origin = fill_origin;
  item.fill_clockwise = fill_clockwise;
  item.fill_amount = image_type == Type::Filled ? fill_amount() : 1.f;
}

}  // namespace zx
