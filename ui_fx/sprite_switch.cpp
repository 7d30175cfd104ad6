/*
 * Picks one of two sprites from a profile setting. The start and both ops only read it, so a new
 * value must be stored before a swap is called.
 */
#include "ui_fx/sprite_switch.h"

#include "platform/core/world.h"
#include "platform/storage/profile_store.h"

void sprite_switch::describe(zx::Describe<sprite_switch>& d) {
  d.field("image_1", &sprite_switch::image_1)
      .field("image_2", &sprite_switch::image_2)
      .field("image_com", &sprite_switch::image_com)
      .field("start_key", &sprite_switch::start_key)
      .op("sprite_swap", &sprite_switch::sprite_swap)
      .op("sprite_swap2", &sprite_switch::sprite_swap2);
}

void sprite_switch::show_by(const char* key) {
  zx::Image* image = image_com ? image_com.get() : object().get_component<zx::Image>();
  const zx::ProfileStore* p = world().profile();
  if (!image || !p) return;
  // A setting not stored yet counts as "no".
  image->sprite = p->get_string(key, "no") == "yes" ? image_2 : image_1;
}
