/*
 * Runs the main menu: it picks the first panel to show, answers the menu's buttons and starts
 * battles. Most handlers swap one panel for another, adjust the banner and play a sound through
 * the main camera. A battle choice is written to the battle session, and for survival also to the
 * profile, before start_battle asks the loading panel for the battle scene. Music, sound and
 * language choices go to the profile, where start looks for them at the next visit. Panels are
 * optional references, and the helpers skip empty ones.
 */
#include "menus/main_menu_1.h"

#include <algorithm>
#include <string>

#include "ads/AdManager.h"
#include "ads/links.h"
#include "menus/LevelUnlockedHandler.h"
#include "menus/store_selection.h"
#include "platform/core/world.h"
#include "platform/device/device.h"
#include "platform/render/camera.h"
#include "platform/render/render.h"
#include "platform/storage/profile_store.h"
#include "state/battle_session.h"
#include "state/profile_keys.h"
#include "state/show_values.h"

int main_menu_1::mission_no = 0;
zx::Ref<main_menu_1> main_menu_1::instance;

namespace {
// Ad types of the ad manager.
constexpr int kLevelSelectionBanner = 0;
constexpr int kSimpleBanner = 4;
// Banners and interstitials are numbered separately, so 0 stands for a different ad in each.
constexpr int kSettingsInterstitial = 0;
constexpr int kExitInterstitial = 1;

constexpr const char* kBattleScene = "1";
// Only the exact text "yes" reads back as muted; a missing or other value leaves the sound on.
constexpr const char* kMuted = "yes";
constexpr const char* kOn = "no";
}  // namespace

void main_menu_1::describe(zx::Describe<main_menu_1>& d) {
  using M = main_menu_1;
  // mission_no and instance belong to the class rather than to one menu object, hence the static
  // registration.
  d.static_field("mission_no", &mission_no)
      .field("isMusicMute", &M::isMusicMute)
      .field("isSoundMute", &M::isSoundMute)
      .field("main_menu_panel", &M::main_menu_panel)
      .field("setting_menu_panel", &M::setting_menu_panel)
      .field("level_selection_panel", &M::level_selection_panel)
      .field("Weapon_Selection", &M::Weapon_Selection)
      .field("Character_Selection", &M::Character_Selection)
      .field("Weapon_Upgrade_panel", &M::Weapon_Upgrade_panel)
      .field("languages_panel", &M::languages_panel)
      .field("store_panel", &M::store_panel)
      .field("nec_panel", &M::nec_panel)
      .field("rate_us_panel", &M::rate_us_panel)
      .field("share_panel", &M::share_panel)
      .field("want_to_rate", &M::want_to_rate)
      .field("reward_panel", &M::reward_panel)
      .field("level_no", &M::level_no)
      .field("levels_unlocked", &M::levels_unlocked)
      .field("ads_obj", &M::ads_obj)
      .field("once", &M::once)
      .field("first_time", &M::first_time)
      .static_field("instance", &instance)
      .field("MapSelection", &M::MapSelection)
      .field("loading_panel", &M::loading_panel)
      .op("Show_Banner", &M::Show_Banner)
      .op("Hide_Banner", &M::Hide_Banner)
      .op("show_ad_with_date_checker", &M::show_ad_with_date_checker)
      .op("show_ad_without_date_checker", &M::show_ad_without_date_checker)
      .op("play_btn_presssed", &M::play_btn_presssed)
      .op("BackOfModeSelection", &M::BackOfModeSelection)
      .op("ModeSelected", &M::ModeSelected)
      .op("Survival_Mode", &M::Survival_Mode)
      .op("LevelButtonPressed", &M::LevelButtonPressed)
      .op("level_btn_pressed", &M::level_btn_pressed)
      .op("LockButtonPressed", &M::LockButtonPressed)
      .op("back_of_level_selection_pressed", &M::back_of_level_selection_pressed)
      .op("MapSelected", &M::MapSelected)
      .op("back_of_Map_selection_pressed", &M::back_of_Map_selection_pressed)
      .op("weapon_selection_Pressed", &M::weapon_selection_Pressed)
      .op("Back_weapon_selection_Pressed", &M::Back_weapon_selection_Pressed)
      .op("setting_btn_pressed", &M::setting_btn_pressed)
      .op("back_of_setting_pressed", &M::back_of_setting_pressed)
      .op("music_clicked", &M::music_clicked)
      .op("sound_clicked", &M::sound_clicked)
      .op("language_change", &M::language_change)
      .op("language_selection_panel", &M::language_selection_panel)
      .op("language_has_been_changed", &M::language_has_been_changed)
      .op("store_open", &M::store_open)
      .op("nec_open", &M::nec_open)
      .op("close_reward_panel", &M::close_reward_panel)
      .op("more_game_pressed", &M::more_game_pressed)
      .op("open_more_games1", &M::open_more_games1)
      .op("rate_us_btn_pressed", &M::rate_us_btn_pressed)
      .op("privacy_btn", &M::privacy_btn)
      .op("share_game", &M::share_game)
      .op("share_close_main_menu_pressed", &M::share_close_main_menu_pressed)
      .op("fb_btn", &M::fb_btn)
      .op("exit", &M::exit)
      .op("yes_or_no", &M::yes_or_no)
      .op("show_pop_up", &M::show_pop_up);
}

// ---- Start ----------------------------------------------------------------------------------

void main_menu_1::on_enable() {
  // Written only when missing, so a language number stored earlier is kept.
  if (zx::ProfileStore* p = world().profile(); p && !p->has_key(keys::kLangNum))
    p->set_int(keys::kLangNum, 1);
}

void main_menu_1::start() {
  if (zx::Object* ads = world().find_with_tag("ads_obj")) ads_obj = ads->ref();
  zx::ProfileStore* p = world().profile();
  if (p) {
    isMusicMute = p->get_string(keys::kMusic) == kMuted;
    isSoundMute = p->get_string(keys::kSound) == kMuted;
    // Seeded before read_levels_unlocked runs, so a new player starts with level 1.
    if (!p->has_key(keys::kLevelsUnlocked)) p->set_int(keys::kLevelsUnlocked, 1);
  }
  read_levels_unlocked();
  // The level comes from the session, which outlives a scene change, and not from the number of
  // unlocked levels.
  level_no = battle_session().level_no;

  if (battle_session().make_weapon_selection) {
    // Back from the results' next button: straight to the level choice, this once.
    battle_session().make_weapon_selection = false;
    set_panel(main_menu_panel, false);
    set_panel(languages_panel, false);
    set_panel(level_selection_panel, true);
    Show_Banner(kLevelSelectionBanner);
  } else if (!p || p->has_key(keys::kLanguageSelected)) {
    // A missing profile also leads here: the first visit could not be recorded, so the language
    // question would come back each time.
    set_panel(languages_panel, false);
    set_panel(main_menu_panel, true);
    Hide_Banner();
  } else {
    // The very first visit asks for the language before anything else.
    p->set_int(keys::kLanguageSelected, 1);
    set_panel(languages_panel, true);
    set_panel(main_menu_panel, false);
    Show_Banner(kSimpleBanner);
  }

  if (auto* render = world().service<zx::Render>()) {
    zx::Screen& screen = render->screen();
    screen.sleep_timeout = zx::Screen::kNeverSleep;
    screen.set_orientation(zx::ScreenOrientation::Auto);
    screen.target_frame_rate = 60;
  }
  // Runs whichever panel was chosen above.
  show_values::show_all(world());
}

// A damaged Profile must not hand the battle a level below the first.
void main_menu_1::read_levels_unlocked() {
  // A stored 0 or -3 becomes 1. Without a profile the field keeps the value it had.
  if (const zx::ProfileStore* p = world().profile())
    levels_unlocked = std::max(1, p->get_int(keys::kLevelsUnlocked, 1));
}

// ---- Helpers --------------------------------------------------------------------------------

void main_menu_1::set_panel(const zx::Ref<zx::Object>& panel, bool on) {
  if (panel) panel->set_active(on);
}

// The target is checked before anything is hidden, so a menu without that panel keeps its present
// page instead of going blank. Returns whether the switch took place.
bool main_menu_1::switch_page(const zx::Ref<zx::Object>& from, const zx::Ref<zx::Object>& to) {
  if (!to) return false;
  set_panel(from, false);
  set_panel(to, true);
  return true;
}

void main_menu_1::sound(const char* message) {
  // Sounds are messages to the main camera's object; with no camera the menu is silent but still
  // works.
  if (zx::Camera* cam = zx::Camera::main(world())) cam->object().send_message(message);
}

void main_menu_1::Show_Banner(int Pr_BannerType) {
  // ads_obj is looked up by tag in start, so ad calls do nothing when the scene has no such
  // object.
  if (ads_obj) ads_obj->send_message("ShowBanner", Pr_BannerType);
}

void main_menu_1::Hide_Banner() {
  if (ads_obj) ads_obj->send_message("HideBanner");
}

void main_menu_1::show_ad_with_date_checker(int Pr_InitType) {
  if (!ads_obj) return;
  // The flag passed on is the only difference from show_ad_without_date_checker.
  if (auto* ads = ads_obj->get_component<AdManager>()) ads->ShowInterstitial(Pr_InitType, true);
}

void main_menu_1::show_ad_without_date_checker(int Pr_InitType) {
  if (!ads_obj) return;
  if (auto* ads = ads_obj->get_component<AdManager>()) ads->ShowInterstitial(Pr_InitType, false);
}

void main_menu_1::set_level(int level) {
  // The session copy and the menu's own field are set together so that they cannot drift apart.
  battle_session().level_no = level_no = level;
}

// Every battle button says which mode it starts: a mode or survival flag left by the last
// battle must never carry over into this one.
void main_menu_1::set_mode(int mode_num, bool survival) {
  // The mode goes into the session and the survival flag into the profile; both are written even
  // when the flag is off, which clears an earlier 1.
  battle_session().ModeNum = mode_num;
  if (zx::ProfileStore* p = world().profile()) p->set_int(keys::kSurvivalMode, survival ? 1 : 0);
}

void main_menu_1::start_battle() {
  // The panel is switched on before it gets the message: its on_enable clears the loaded flag, and
  // that has to happen before the load begins. Level and mode must be set by then too.
  set_panel(loading_panel, true);
  if (loading_panel) loading_panel->send_message("start_loading", std::string(kBattleScene));
}

void main_menu_1::open_link(const std::string& url) {
  if (auto* device = world().service<zx::Device>()) device->open_url(url);
}

void main_menu_1::quit() {
  if (auto* device = world().service<zx::Device>()) device->request_quit();
}

// ---- Play, modes, maps and levels -----------------------------------------------------------

void main_menu_1::play_btn_presssed() {
  // The level panel is where the mode buttons sit as well, which is why BackOfModeSelection leaves
  // the same panel.
  switch_page(main_menu_panel, level_selection_panel);
  Show_Banner(kLevelSelectionBanner);
  sound("Click");
}

void main_menu_1::BackOfModeSelection() {
  switch_page(level_selection_panel, main_menu_panel);
  Hide_Banner();
  sound("Click");
}

void main_menu_1::ModeSelected(int ModeNum) {
  set_mode(ModeNum, false);
  set_panel(level_selection_panel, false);
  // Mode 0 plays the highest unlocked level, read again in case it changed since start. Other
  // modes leave the session's level as it is.
  if (ModeNum == 0) {
    read_levels_unlocked();
    set_level(levels_unlocked);
  }
  start_battle();
  sound("Click");
}

void main_menu_1::Survival_Mode() {
  // Survival shares mode number 0 with the level battles; only the flag in the profile tells them
  // apart.
  set_mode(0, true);
  set_panel(level_selection_panel, false);
  start_battle();
  sound("Click");
}

void main_menu_1::LevelButtonPressed(zx::Ref<zx::Object> PrButton) {
  const LevelUnlockedHandler* level =
      PrButton ? PrButton->get_component<LevelUnlockedHandler>() : nullptr;
  // An empty reference or an object without a level handler is ignored, without even a click.
  if (!level) return;
  Hide_Banner();
  // Level and mode are settled before the weapon page opens, because the battle is then started
  // from a later page that does not pass through here.
  set_level(level->MyLevel);
  set_mode(0, false);
  set_panel(level_selection_panel, false);
  // The weapon page leads on to the robot page, whose next button starts the battle; a menu
  // without the pages starts it at once.
  if (Weapon_Selection)
    Weapon_Selection->set_active(true);
  else
    start_battle();
  sound("Click");
}

// Takes the level straight from the button's argument and skips the weapon page, unlike
// LevelButtonPressed.
void main_menu_1::level_btn_pressed(int level_no_pressed) {
  set_mode(0, false);
  set_level(level_no_pressed);
  set_panel(level_selection_panel, false);
  start_battle();
  sound("Click");
}

void main_menu_1::LockButtonPressed() {
  // A locked level only answers with a sound; no page or level changes.
  sound("LockButton");
}

void main_menu_1::back_of_level_selection_pressed() {
  switch_page(level_selection_panel, main_menu_panel);
  Hide_Banner();
  sound("play_back_sound");
}

void main_menu_1::MapSelected(int i) {
  // The map goes into the session alongside the highest unlocked level, so a map is always played
  // at the player's furthest point.
  battle_session().MapSelected = i;
  set_mode(0, false);
  set_panel(MapSelection, false);
  read_levels_unlocked();
  set_level(levels_unlocked);
  sound("Click");
  start_battle();
  // Last: this switches the controller itself off.
  object().set_active(false);
}

void main_menu_1::back_of_Map_selection_pressed() {
  switch_page(MapSelection, main_menu_panel);
  sound("Click");
}

// ---- Weapons, settings, language ------------------------------------------------------------

void main_menu_1::weapon_selection_Pressed() {
  // With no weapon page to open, the banner and the click are left out too.
  if (!switch_page(main_menu_panel, Weapon_Selection)) return;
  Show_Banner(kLevelSelectionBanner);
  sound("Click");
}

void main_menu_1::Back_weapon_selection_Pressed() {
  // Uses set_panel twice instead of switch_page, so the weapon page closes even if the menu has no
  // main panel.
  set_panel(main_menu_panel, true);
  set_panel(Weapon_Selection, false);
  Hide_Banner();
  sound("play_back_sound");
}

void main_menu_1::setting_btn_pressed() {
  switch_page(main_menu_panel, setting_menu_panel);
  Show_Banner(kSimpleBanner);
  // The interstitial is requested after the settings page is already up, so that page is there
  // underneath it.
  show_ad_with_date_checker(kSettingsInterstitial);
  sound("Click");
}

void main_menu_1::back_of_setting_pressed() {
  switch_page(setting_menu_panel, main_menu_panel);
  sound("play_back_sound");
  Hide_Banner();
}

void main_menu_1::music_clicked(zx::Ref<zx::Object> button_clicked) {
  sound("Click");
  // The new state is kept in three places: this field, the profile for the next start, and the
  // session for the running game. All three have to change together.
  isMusicMute = !isMusicMute;
  if (zx::ProfileStore* p = world().profile())
    p->set_string(keys::kMusic, isMusicMute ? kMuted : kOn);
  battle_session().isMusicMute = isMusicMute;
  // The button swaps its own picture on each message, so one message must go out for each change
  // of state.
  if (button_clicked) button_clicked->send_message("sprite_swap");
}

void main_menu_1::sound_clicked(zx::Ref<zx::Object> sound_btnClicked) {
  // Turning sound on clicks at once, so the player hears it come back.
  if (isSoundMute) sound("Click");
  isSoundMute = !isSoundMute;
  if (zx::ProfileStore* p = world().profile())
    p->set_string(keys::kSound, isSoundMute ? kMuted : kOn);
  battle_session().isSoundMute = isSoundMute;
  // A different message from the music button's, so the two pictures are swapped separately.
  if (sound_btnClicked) sound_btnClicked->send_message("sprite_swap2");
  sound("Click");
}

void main_menu_1::language_change() {
  switch_page(main_menu_panel, languages_panel);
  Show_Banner(kSimpleBanner);
  sound("Click");
}

void main_menu_1::language_selection_panel(int lang_id) {
  // start only checks that this key exists, so any id stored here marks the language question as
  // answered.
  if (zx::ProfileStore* p = world().profile()) p->set_int(keys::kLanguageSelected, lang_id);
  switch_page(languages_panel, main_menu_panel);
  sound("Click");
}

// Closes the language page without storing anything, unlike language_selection_panel.
void main_menu_1::language_has_been_changed() {
  // The event system keeps no selected element whose animator a language change would wake.
  switch_page(languages_panel, main_menu_panel);
  Hide_Banner();
  sound("Click");
}

// ---- Store, coins panel, reward panel -------------------------------------------------------

// The panel is switched on first and then found by its tag, which sees only active objects;
// each page showing is told to it as the page to return to, and put away.
void main_menu_1::open_with_return(const zx::Ref<zx::Object>& opened, const char* tag,
                                   std::initializer_list<const zx::Ref<zx::Object>*> pages) {
  // Without the panel to open, the pages stay as they are.
  if (!opened) return;
  opened->set_active(true);
  zx::Object* receiver = world().find_with_tag(tag);
  for (const zx::Ref<zx::Object>* page : pages) {
    // Only a page that is really showing is reported and hidden. The report goes out first, and
    // the page is put away even if no receiver was found.
    zx::Object* o = page->get();
    if (!o || !o->active_in_scene()) continue;
    if (receiver) receiver->send_message("set_prev_panel", o->ref());
    o->set_active(false);
  }
}

void main_menu_1::store_open(int i) {
  // The tab number is set before the panel is switched on, so it is already in place when the
  // store appears.
  if (store_panel)
    if (auto* store = store_panel->get_component<store_selection>()) store->active_panel_no = i;
  // The store itself is missing from the list, since a panel listed as a page to leave would be
  // hidden just after opening.
  open_with_return(store_panel, "store",
                   {&main_menu_panel, &setting_menu_panel, &level_selection_panel,
                    &Weapon_Selection, &Character_Selection, &Weapon_Upgrade_panel, &nec_panel});
  sound("Click");
}

// The robot page stays up under the coins panel.
void main_menu_1::nec_open() {
  // Character_Selection is left out of this list, which is what keeps the robot page up. The store
  // is listed, as the two panels can replace each other.
  open_with_return(nec_panel, "nec",
                   {&main_menu_panel, &setting_menu_panel, &level_selection_panel,
                    &Weapon_Selection, &Weapon_Upgrade_panel, &store_panel});
  sound("Click");
}

void main_menu_1::close_reward_panel() {
  set_panel(reward_panel, false);
  // The coins panel may still lie open beneath the reward, so it is closed too before the main
  // menu returns.
  if (nec_panel && nec_panel->active_in_scene()) nec_panel->set_active(false);
  set_panel(main_menu_panel, true);
  show_values::show_all(world());
  sound("Click");
}

// ---- Links and sharing ----------------------------------------------------------------------

void main_menu_1::more_game_pressed() {
  open_link(links::more_games_link);
  sound("Click");
}

void main_menu_1::open_more_games1() {
  open_link(links::more_games_link1);
  sound("Click");
}

void main_menu_1::rate_us_btn_pressed() {
  open_link(links::rate_us_link);
  // Records that the button was pressed; nothing here tells whether the player left a rating.
  if (zx::ProfileStore* p = world().profile()) p->set_int(keys::kRateUsPressed, 1);
  sound("Click");
}

void main_menu_1::privacy_btn() {
  sound("Click");
  open_link(links::privacy_link);
}

void main_menu_1::share_game() {
  sound("Click");
  // The receiver is found by the name "Share", so renaming that object in the scene breaks the
  // button.
  world().send_message_to("Share", "share_game", {}, 1);
}

void main_menu_1::share_close_main_menu_pressed() {
  // Quitting is a request to the device service, so the click after it is still sent.
  quit();
  sound("Click");
}

// ---- Leaving --------------------------------------------------------------------------------

void main_menu_1::exit() {
  sound("play_back_sound");
  Show_Banner(kSimpleBanner);
  show_ad_with_date_checker(kExitInterstitial);
  const zx::ProfileStore* p = world().profile();
  const int rate = p ? p->get_int(keys::kYesNoRateUs, 0) : 0;
  // The question is put once per menu: if the player presses exit again with -1 still stored, once
  // is set and the game quits.
  if (!once && rate == -1 && want_to_rate) {
    want_to_rate->set_active(true);
    once = true;
    return;
  }
  // Without a rating panel to show, the player must still be able to leave.
  if (rate == 1 && rate_us_panel)
    show_pop_up();
  else
    quit();
}

// Takes the answer to the question from exit: 0 for no, 1 for yes. Other values do nothing beyond
// the click.
void main_menu_1::yes_or_no(int temp) {
  sound("Click");
  if (temp != 0 && temp != 1) return;
  set_panel(want_to_rate, false);
  // Stored before leaving, so later exits skip the question: after 0 they quit at once, after 1
  // they offer the rating panel.
  if (zx::ProfileStore* p = world().profile()) p->set_int(keys::kYesNoRateUs, temp);
  if (temp == 0)
    quit();
  else if (rate_us_panel)
    show_pop_up();
  else
    quit();
}

// Only opens the panel; the game keeps running until something else asks to quit.
void main_menu_1::show_pop_up() {
  set_panel(rate_us_panel, true);
}
