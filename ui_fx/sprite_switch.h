#pragma once

#include <string>

#include "platform/scene/describe.h"
#include "platform/ui/image.h"

// The music and sound buttons' pictures: `image_2` while the setting is muted, else `image_1`.
class sprite_switch : public zx::Component {
  ZX_COMPONENT(sprite_switch)
 public:
  zx::SpriteRef image_1;
  zx::SpriteRef image_2;
  zx::Ref<zx::Image> image_com;
  // The setting shown when the button first appears; the music button names "Music", so it
  // does not show the sound setting.
  std::string start_key = "Sound";

  void start() override { show_by(start_key.c_str()); }
  void sprite_swap() { show_by("Music"); }
  void sprite_swap2() { show_by("Sound"); }

 private:
  void show_by(const char* key);
};
