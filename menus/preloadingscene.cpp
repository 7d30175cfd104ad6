/*
 * Runs the start-up sequence up to the main menu. Awake chooses the settings for a development or
 * an ordinary build, and start uses them to fill the missing profile keys. A stored consent answer
 * leads straight to consent_taken; otherwise the dialog opens and yes_consent leads there. The
 * menu scene meanwhile loads in the background and is held back until now_start lets it activate.
 */
#include "menus/preloadingscene.h"

#include "ads/AdManager.h"
#include "ads/read_date.h"
#include "platform/core/world.h"
#include "platform/services/video_ad_network.h"
#include "platform/storage/profile_store.h"
#include "state/GameManager1.h"
#include "state/battle_session.h"
#include "state/profile_keys.h"
#include "state/show_values.h"

bool preloadingscene::ignore_country = false;

// Both branches assign can_ignour_country and default_coins, and this has to happen before start,
// which copies the one and stores the other as the first balance.
void preloadingscene::awake() {
  if (world().development_build()) {
    MakeTestingModeEnable();
  } else {
    can_ignour_country = false;
    default_coins = 10;
  }
}

void preloadingscene::MakeTestingModeEnable() {
  // A development build sees its ads as if released long ago.
  if (date_checker && !doNotAlterDateChecker)
    if (auto* checker = date_checker->get_component<read_date>()) {
      checker->expected_year = 2010;
      checker->Check_For_Release();
    }
  can_ignour_country = true;
  // This matters only for a profile without a coin balance, because set_player_prefs leaves an
  // existing one alone.
  default_coins = doNotIncreaseCoins ? 20 : 999999;
}

void preloadingscene::start() {
  zx::ProfileStore* p = world().profile();
  // The key's presence decides, not its value, so a stored refusal (0) also keeps the dialog
  // closed. Without a profile the dialog opens.
  if (p && p->has_key(keys::kPlayerConsent)) {
    if (dialog) dialog->set_active(false);
    consent_taken();
  } else if (dialog) {
    dialog->set_active(true);
  }
  ignore_country = can_ignour_country;
  set_player_prefs();
  // Comes after set_player_prefs so that the keys created there already exist when the session
  // settings are loaded.
  if (p) GameManager1::load_session_settings(*p);
  asyncOperation = world().scenes().load_async("main_menu");
  // Keeps the loaded menu from replacing this scene, perhaps while the dialog is still open, until
  // now_start allows it.
  if (asyncOperation) asyncOperation->allow_scene_activation = false;
}

void preloadingscene::yes_consent(int temp) {
  // A second tap on the dialog before it hides must not answer twice.
  if (answered_) return;
  answered_ = true;
  // The network is told the answer before consent_taken initialises the ads. Any nonzero `temp`
  // means yes.
  if (auto* network = world().service<zx::VideoAdNetwork>())
    network->set_metadata({"gdpr", {{"consent", temp != 0 ? "true" : "false"}}});
  if (zx::ProfileStore* p = world().profile()) p->set_int(keys::kPlayerConsent, temp != 0 ? 1 : 0);
  if (dialog) dialog->set_active(false);
  consent_taken();
  if (zx::Object* camera = world().find_with_tag("MainCamera")) camera->send_message("Click");
}

// Both consent paths meet here. A missing ads object skips the ads, but the loading panel still
// opens.
void preloadingscene::consent_taken() {
  if (ads_obj)
    if (auto* ads = ads_obj->get_component<AdManager>()) ads->InitializeAds();
  start_loading();
}

void preloadingscene::start_loading() {
  if (loading_panel) loading_panel->set_active(true);
}

// Does nothing before start has created the load operation.
void preloadingscene::now_start() {
  if (asyncOperation) asyncOperation->allow_scene_activation = true;
}

// Creates only absent keys, so running it again keeps the player's amounts and settings. Without a
// profile it returns before the values are shown.
void preloadingscene::set_player_prefs() {
  zx::ProfileStore* p = world().profile();
  if (!p) return;
  auto create_int = [p](const std::string& key, int v) {
    if (!p->has_key(key)) p->set_int(key, v);
  };
  auto create_float = [p](const std::string& key, float v) {
    if (!p->has_key(key)) p->set_float(key, v);
  };
  for (int n = 1; n <= 5; ++n) create_int(keys::level_fail_count(n), 1);
  for (const char* k : {keys::kAdmobAdCount, keys::kVidnetAdCount, keys::kHomeAdCount,
                        keys::kRewardAdCount, keys::kLevelStartCount})
    create_int(k, 1);
  create_int(keys::kConsent, -1);
  if (!p->has_key(keys::kWhichCountry)) p->set_string(keys::kWhichCountry, "");
  create_float(keys::kFakeLoadingTimeFactor, 6.f);
  create_int(keys::kTotalCoins, default_coins);
  create_float(keys::kLevelEndTotalFps, 60.f);
  create_int(keys::kAirStrikeCount, 2);
  create_int(keys::kMedicPackCount, 3);
  create_int(keys::kYesNoRateUs, can_show_direct_rate_us ? 1 : -1);
  create_float(keys::kPlayerSen, 0.5f);
  // The session copy changes only when the key is created here; a stored value is not copied by
  // this block. The sound and music blocks below follow the same rule.
  if (!p->has_key(keys::kSenValue)) {
    p->set_float(keys::kSenValue, 1.f);
    battle_session().SensitivityNew = p->get_float(keys::kSenValue);
  }
  if (!p->has_key(keys::kSoundValue)) {
    p->set_float(keys::kSoundValue, 0.5f);
    battle_session().sound_volume = 0.5f;
  }
  if (!p->has_key(keys::kMusicValue)) {
    p->set_float(keys::kMusicValue, 0.5f);
    battle_session().music_volume = 0.5f;
  }
  create_int(keys::kGrenadeCount, 2);
  create_int(keys::kTut, 0);
  create_int(keys::kRateUsPressed, 0);
  show_values::show_all(world());
}

void preloadingscene::describe(zx::Describe<preloadingscene>& d) {
  using P = preloadingscene;
  d.field("can_show_direct_rate_us", &P::can_show_direct_rate_us)
      .static_field("ignore_country", &P::ignore_country)
      .field("can_ignour_country", &P::can_ignour_country)
      .field("doNotIncreaseCoins", &P::doNotIncreaseCoins)
      .field("doNotAlterDateChecker", &P::doNotAlterDateChecker)
      .field("ads_obj", &P::ads_obj)
      .field("loading_panel", &P::loading_panel)
      .field("dialog", &P::dialog)
      .field("date_checker", &P::date_checker)
      .field("default_coins", &P::default_coins)
      .op("yes_consent", &P::yes_consent)
      .op("consent_taken", &P::consent_taken)
      .op("start_loading", &P::start_loading)
      .op("now_start", &P::now_start)
      .op("MakeTestingModeEnable", &P::MakeTestingModeEnable)
      .op("set_player_prefs", &P::set_player_prefs);
}
