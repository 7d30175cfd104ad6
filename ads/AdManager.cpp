#include "ads/AdManager.h"

#include "ads/VidnetAds.h"
#include "platform/core/object.h"

void AdManager::InitializeAds() {
  if (auto* vidnet = object().get_component<VidnetAds>()) vidnet->InitializeVidnetAds();
}

void AdManager::describe(zx::Describe<AdManager>& d) { d.op("InitializeAds", &AdManager::InitializeAds); }
