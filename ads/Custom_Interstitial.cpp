/*
 * Shows a house interstitial when the ad manager's callback list fires and hands the screen back
 * to a banner when it closes. Pictures and links are copied from the server component in start(),
 * and each showing picks one slot at random. SelectedLink and the visible picture change together,
 * so a tap opens the link that belongs to what is on screen. All closing paths end in close_btn(),
 * which asks the ad manager for a banner.
 */
#include "ads/Custom_Interstitial.h"

#include "ads/house_ads.h"
#include "platform/core/object.h"
#include "platform/core/world.h"

bool Custom_Interstitial::custom_ins_started = false;

namespace {

bool active(const zx::Ref<zx::Object>& o) {
  return o && o->active_in_scene();
}

void show_on(zx::RawImage& widget, const zx::Picture& picture) {
  widget.texture = picture.sprite.name;
  widget.pixels = picture.pixels;
}

}  // namespace

void Custom_Interstitial::describe(zx::Describe<Custom_Interstitial>& d) {
  d.field("IsInGame", &Custom_Interstitial::IsInGame)
      .field("LevelStartPanel", &Custom_Interstitial::LevelStartPanel)
      .field("PausePanel", &Custom_Interstitial::PausePanel)
      .field("VictoryPanel", &Custom_Interstitial::VictoryPanel)
      .field("FailPanel", &Custom_Interstitial::FailPanel)
      .field("TimerImageObj", &Custom_Interstitial::TimerImageObj)
      .field("inst_bg", &Custom_Interstitial::inst_bg)
      .field("inst_images", &Custom_Interstitial::inst_images)
      .field("links", &Custom_Interstitial::links)
      .field("SelectedLink", &Custom_Interstitial::SelectedLink)
      .field("privacy_policy_link", &Custom_Interstitial::privacy_policy_link)
      .static_field("custom_ins_started", &Custom_Interstitial::custom_ins_started)
      .op("Show_Custom_Interstitial", &Custom_Interstitial::Show_Custom_Interstitial)
      .op("open_game", &Custom_Interstitial::open_game)
      .op("UI_Close_btn", &Custom_Interstitial::UI_Close_btn)
      .op("open_privacy", &Custom_Interstitial::open_privacy)
      .op("close_btn", &Custom_Interstitial::close_btn);
}

void Custom_Interstitial::awake() {
  ads_obj = house_ads::find_ads_obj(world());
  custom_ins_started = false;
  // Needs ads_obj from above to reach the ad manager. IsInGame has not been worked out yet at this
  // point, so with its default of false the request is for SimpleBanner.
  close_btn();
}

void Custom_Interstitial::find_server() {
  if (Get_Data_From_Server* s = Get_Data_From_Server::find(world())) server_obj = zx::ref_to(*s);
}

void Custom_Interstitial::on_enable() {
  // start() reads the handle taken here.
  find_server();
  subscription_ =
      AdManager::On_Show_Custom_Interstitial.add(ref(), [this] { Show_Custom_Interstitial(); });
  if (!house_ads::reachable(world())) close_btn();
}

void Custom_Interstitial::on_disable() {
  // Must pair with on_enable: without it, enabling again would add a second subscription and one
  // request would open the ad twice.
  AdManager::On_Show_Custom_Interstitial.remove(subscription_);
}

void Custom_Interstitial::start() {
  if (const Get_Data_From_Server* server = server_obj.get()) {
    // Only slots 1 and 2 are replaced by downloads; the others keep the scene's pictures, and slot
    // 0 is not drawn. A slot with no downloaded picture is left untouched.
    for (int k = 1; k <= 2; ++k) {
      const HousePicture* picture = house_ads::slot(server->Selected_Inst_images, k);
      if (!picture || !*picture) continue;
      // The scene may supply shorter lists, so they grow just enough for index k to exist.
      if (inst_images.size() <= static_cast<size_t>(k)) inst_images.resize(k + 1);
      if (links.size() <= static_cast<size_t>(k)) links.resize(k + 1);
      inst_images[k] = house_ads::picture_of(*picture);
      const std::string* link = house_ads::slot(server->Selected_inst_links, k);
      // A missing link is stored as empty text, which makes Show_Custom_Interstitial pass over the
      // slot.
      links[k] = link ? *link : std::string();
    }
  }
  // Worked out once here: all four panels must be set and at least one active. banner_for_screen()
  // relies on the result.
  IsInGame =
      LevelStartPanel && PausePanel && VictoryPanel && FailPanel &&
      (active(LevelStartPanel) || active(PausePanel) || active(VictoryPanel) || active(FailPanel));
}

void Custom_Interstitial::Show_Custom_Interstitial() {
  if (!house_ads::reachable(world())) {
    close_btn();
    return;
  }
  if (TimerImageObj) TimerImageObj->set_active(true);
  custom_ins_started = true;
  if (AdManager* ads = house_ads::ad_manager(ads_obj)) ads->HideBanner();
  const int k = world().cosmetic_random().range(1, 6);
  const zx::Picture* picture = house_ads::slot(inst_images, k);
  const std::string* link = house_ads::slot(links, k);
  // A slot without both a picture and a link keeps what was shown last.
  if (picture && !picture->empty() && link && !link->empty()) {
    if (inst_bg) show_on(*inst_bg, *picture);
    SelectedLink = *link;
  }
  // Counted even when the chosen slot was unusable, since the previous picture is then shown
  // again.
  ++shown_;
  if (inst_bg) inst_bg->object().set_active(true);
}

void Custom_Interstitial::open_game() {
  house_ads::open(world(), SelectedLink);
  UI_Close_btn();
}

void Custom_Interstitial::UI_Close_btn() {
  // close_btn() leaves this flag alone, so it has to be cleared here.
  custom_ins_started = false;
  close_btn();
}

void Custom_Interstitial::open_privacy() {
  house_ads::open(world(), privacy_policy_link);
  UI_Close_btn();
}

// The first match wins: with the pause and victory panels both active, the answer is PauseBanner.
int Custom_Interstitial::banner_for_screen() const {
  if (!IsInGame) return SimpleBanner;
  if (active(LevelStartPanel)) return LevelLoadBanner;
  if (active(PausePanel)) return PauseBanner;
  if (active(VictoryPanel) || active(FailPanel)) return LevelEndBanner;
  return SimpleBanner;
}

// Also called when nothing is open, and it asks for a banner then too. ShowBanner makes its own
// connection check.
void Custom_Interstitial::close_btn() {
  if (inst_bg) inst_bg->object().set_active(false);
  if (AdManager* ads = house_ads::ad_manager(ads_obj)) ads->ShowBanner(banner_for_screen());
}
