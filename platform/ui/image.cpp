/*
 * Holds what an image shows and copies it into a draw item for the renderer. Content fills the
 * described fields, show() swaps the picture, and describe_drawing() settles which options apply
 * to the image's type. set_native_size() stands apart: it finds the sprite's PNG file and sizes
 * the rectangle from its header.
 */
#include "platform/ui/image.h"

#include <array>
#include <fstream>
#include <optional>

#include "platform/core/world.h"
#include "platform/scene/scene_file.h"
#include "platform/scene/scene_manager.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_draw.h"

namespace zx {

namespace {

// Width and height from a PNG's header chunk; nothing for a file that is not a PNG.
std::optional<glm::vec2> png_size(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::array<unsigned char, 24> head{};
  // 24 bytes reach just past the height: signature 8, chunk length 4, chunk type 4, width 4,
  // height 4. A shorter file fails the read.
  if (!in.read(reinterpret_cast<char*>(head.data()), head.size())) return std::nullopt;
  static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  for (size_t i = 0; i < 8; ++i)
    if (head[i] != kSignature[i]) return std::nullopt;
  if (head[12] != 'I' || head[13] != 'H' || head[14] != 'D' || head[15] != 'R') return std::nullopt;
  // PNG numbers have the highest byte first: 00 00 02 80 is 640. The bytes are widened before the
  // shift so that a high bit cannot land in an int's sign.
  auto be32 = [&](size_t at) {
    return static_cast<unsigned long>(head[at]) << 24 |
           static_cast<unsigned long>(head[at + 1]) << 16 |
           static_cast<unsigned long>(head[at + 2]) << 8 | static_cast<unsigned long>(head[at + 3]);
  };
  const unsigned long w = be32(16), h = be32(20);
  // A sprite beyond this is no screen element.
  constexpr unsigned long kMaxSide = 16384;
  if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide) return std::nullopt;
  return glm::vec2(static_cast<float>(w), static_cast<float>(h));
}

}  // namespace

void Image::describe(Describe<Image>& d) {
  describe_graphic(d);
  d.field("sprite", &Image::sprite)
      .field("image_type", &Image::image_type)
      .field("fill_method", &Image::fill_method)
      .field("fill_origin", &Image::fill_origin)
      .field("fill_clockwise", &Image::fill_clockwise)
      .field("crop_to_fill", &Image::crop_to_fill)
      .field("fill_amount", &Image::fill_amount_)
      .op("set_fill_amount", &Image::set_fill_amount)
      .op("set_sprite", &Image::set_sprite);
}

// Both are replaced, so a picture without pixels clears the old ones, which the renderer would
// otherwise prefer to the sprite's name.
void Image::show(const Picture& picture) {
  sprite = picture.sprite;
  pixels = picture.pixels;
}

void Image::describe_drawing(UiDrawItem& item) const {
  item.kind = UiDrawItem::Kind::Image;
  item.source = sprite.name;
  item.pixels = pixels;
  item.image_type = image_type;
  item.fill_method = fill_method;
  item.fill_origin = fill_origin;
  item.fill_clockwise = fill_clockwise;
  // The crop is dropped for other types, so the renderer does not see it together with a fill.
  item.crop_to_fill = crop_to_fill && image_type == Type::Simple;
  // Other types report a full image whatever amount is stored, and the renderer draws a full
  // amount whole.
  item.fill_amount = image_type == Type::Filled ? fill_amount() : 1.f;
}

bool Image::set_native_size() {
  auto* rt = object().get_component<RectTransform>();
  // The size comes from the named sprite's file; pixels set through show() are not consulted.
  if (!rt || sprite.empty() || !world().has_scenes()) return false;
  const auto file = resolve_content_file(world().scenes().content_dir(), SpriteRef::folder(),
                                         sprite.name, SpriteRef::extension());
  if (!file) return false;
  const auto size = png_size(*file);
  if (!size) return false;
  // Changed only after all the checks have passed, so a false result leaves the rectangle as it
  // was.
  rt->anchor_max = rt->anchor_min;
  rt->size_delta = *size;
  return true;
}

}  // namespace zx
