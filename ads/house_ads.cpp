/*
 * Gathers the helpers that house-ad components use to check the connection, open links, find the
 * ad object and copy downloaded icons. Nothing is stored here; each call works on the world or
 * lists passed in. Missing services and objects yield false, null or empty results, which callers
 * test for.
 */
#include "ads/house_ads.h"

#include "ads/AdManager.h"
#include "ads/campaign_text.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/device/device.h"

namespace house_ads {

namespace {
constexpr int kIcons = 16;
}  // namespace

bool reachable(const zx::World& world) {
  const auto* device = world.service<zx::Device>();
  // Without a device service the answer is offline.
  return device && device->internet_reachable();
}

void open(zx::World& world, const std::string& link) {
  if (link.empty()) return;
  if (auto* device = world.service<zx::Device>()) device->open_url(link);
}

AdManager* ad_manager(const zx::Ref<zx::Object>& ads_obj) {
  return ads_obj ? ads_obj->get_component<AdManager>() : nullptr;
}

zx::Ref<zx::Object> find_ads_obj(const zx::World& world) {
  zx::Object* o = world.find_with_tag("ads_obj");
  return o ? o->ref() : zx::Ref<zx::Object>();
}

std::string store_link(const zx::World& world, const std::string& package_id) {
  // The empty result pairs with open, which ignores empty links, so callers can chain the two
  // unchecked.
  if (!usable_package_id(package_id)) return {};
  const Get_Data_From_Server* server = Get_Data_From_Server::find(world);
  return (server ? server->store_prefix : std::string(kStorePrefix)) + package_id;
}

zx::Picture picture_of(const HousePicture& downloaded) {
  return {.sprite = {}, .pixels = zx::RuntimePixels::of(downloaded)};
}

void take_icons(const Get_Data_From_Server& server, std::vector<zx::Picture>& images,
                std::vector<std::string>& links, std::vector<std::string>& names) {
  // One more than the icon count, because slot 0 is unused and slot 16 must exist.
  for (auto* list : {&links, &names})
    if (list->size() < kIcons + 1) list->resize(kIcons + 1);
  if (images.size() < kIcons + 1) images.resize(kIcons + 1);
  for (int k = 1; k <= kIcons; ++k) {
    const HousePicture* icon = slot(server.native_images, k);
    // Covers a list too short for k and a slot whose picture is still null. The component's
    // existing entries for that slot are then kept.
    if (!icon || !*icon) continue;
    images[k] = picture_of(*icon);
    if (const std::string* l = slot(server.native_links, k)) links[k] = *l;
    if (const std::string* n = slot(server.native_names, k)) names[k] = *n;
  }
}

int random_icon_slot(zx::World& world) {
  // The upper bound is exclusive: range(1, 17) gives 1 to 16 and never the unused slot 0.
  return world.cosmetic_random().range(1, kIcons + 1);
}

}  // namespace house_ads
