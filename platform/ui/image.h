#pragma once

#include <string>

#include "platform/core/assets.h"
#include "platform/core/pixels.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui_fields.h"

namespace zx {

struct Picture;

// A sprite (or a plain coloured rectangle without one: panels, backgrounds). A filled image
// shows fill_amount of itself: from the left (fill_origin 0) or right (1) edge, the bottom (0)
// or top (1), or round from the bottom (0), right (1), top (2) or left (3). A simple image
// with crop_to_fill shows its sprite at the sprite's own aspect, cropped round the middle to
// fill the rectangle (a backdrop stretched over screens of any shape).
class Image : public Graphic {
  ZX_COMPONENT(Image)
 public:
  enum class Type { Simple, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial360 };

  SpriteRef sprite;
  Type image_type = Type::Simple;  // "type" names the component in content
  FillMethod fill_method = FillMethod::Horizontal;
  int fill_origin = 0;
  bool fill_clockwise = true;
  bool crop_to_fill = false;
  // Shown in place of the sprite while set.
  RuntimePixels pixels;

  // A sprite or pixels, whichever the picture holds (its pixels when it holds both).
  void show(const Picture& picture);

  float fill_amount() const { return fill_amount_.get(); }
  void set_fill_amount(float amount) { fill_amount_.set(amount); }
  // By the sprite's name under content/sprites/, so an animator's event can change it.
  void set_sprite(const std::string& name) { sprite.name = name; }

  // Sizes the object's rectangle to the sprite's pixels (the anchors close on their minimum,
  // as a rectangle stretched by its anchors has no size of its own). False, changing nothing,
  // without a sprite file of known size or a RectTransform.
  bool set_native_size();

  void describe_drawing(UiDrawItem& item) const override;

 private:
  UnitInterval fill_amount_{1.f};
};

// What a picture widget shows: a content sprite, or pixels made at run time (which win).
struct Picture {
  SpriteRef sprite;
  RuntimePixels pixels;

  bool empty() const { return sprite.empty() && !pixels; }
  bool operator==(const Picture&) const = default;
};

// Written in content as a sprite name; pixels only come at run time.
template <>
struct FieldCodec<Picture> {
  static std::string kind() { return FieldCodec<SpriteRef>::kind(); }
  static void read(const Json& j, Picture& v, FieldReader& r) {
    v.pixels = {};
    FieldCodec<SpriteRef>::read(j, v.sprite, r);
  }
  static Json write(const Picture& v) { return FieldCodec<SpriteRef>::write(v.sprite); }
};

template <>
struct FieldCodec<Image::Type> : BoundedEnumCodec<Image::Type, 2> {};
template <>
struct FieldCodec<Image::FillMethod> : BoundedEnumCodec<Image::FillMethod, 3> {};

}  // namespace zx
