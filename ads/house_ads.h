#pragma once

#include <string>
#include <vector>

#include "ads/Get_Data_From_Server.h"
#include "platform/ui/image.h"

class AdManager;

// What the house-ad components share: the device's answers, the ad object's manager, and
// taking over what the downloader has.
namespace house_ads {

bool reachable(const zx::World& world);
// Hands a link to the device; an empty one is never opened (a slot nothing arrived for).
void open(zx::World& world, const std::string& link);
// The ad manager on the ad object, if the object and it are there.
AdManager* ad_manager(const zx::Ref<zx::Object>& ads_obj);
zx::Ref<zx::Object> find_ads_obj(const zx::World& world);
// The downloader's store page of a package; empty for an id that is not one.
std::string store_link(const zx::World& world, const std::string& package_id);

// The slot of a list, or nothing when the list is too short for it.
template <class T>
const T* slot(const std::vector<T>& list, int k) {
  return k >= 0 && static_cast<size_t>(k) < list.size() ? &list[k] : nullptr;
}

// Copies the downloaded icons with their links and names into the component's own lists,
// slots 1..16, where an icon has arrived; the lists grow to 17 slots if shorter.
void take_icons(const Get_Data_From_Server& server, std::vector<zx::Picture>& images,
                std::vector<std::string>& links, std::vector<std::string>& names);

zx::Picture picture_of(const HousePicture& downloaded);

// A slot of the rotating banner and icon, 1..16, from the cosmetic generator: what a house ad
// shows must not shift a seeded battle.
int random_icon_slot(zx::World& world);

}  // namespace house_ads
