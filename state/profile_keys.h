#pragma once

// Every key the game keeps in the Profile store. Composed keys are built here only.

#include <string>

namespace keys {

// Economy and items.
inline constexpr const char* kTotalCoins = "total_coins";
inline constexpr const char* kAirStrikeCount = "air_strike_count";
inline constexpr const char* kMedicPackCount = "medic_pack_count";
inline constexpr const char* kShieldCount = "shield_count";
inline constexpr const char* kArmourSelected = "armour_selected";
inline constexpr const char* kArmourEquipped = "armour_equipped";
inline constexpr const char* kPlayerArmour = "PlayerArmour";  // float
inline constexpr const char* kGrenadeCount = "grenade_count";
inline constexpr const char* kSavedMissiles = "saved_missiles";

// Progress and modes.
inline constexpr const char* kRunningLevel = "RunningLevel";
inline constexpr const char* kLevelsUnlocked = "levels_unlocked";
inline constexpr const char* kSurvivalMode = "survivalMode";
inline constexpr const char* kSurvivalHighScore = "survivalHighScore";
inline constexpr const char* kAllowTimeOffset = "allowTimeOffset";
inline constexpr const char* kPlayerLives = "PlayerLives";
inline constexpr const char* kTutFirstLevel = "TutFirstLevel";
inline constexpr const char* kTutSecondLevel = "TutSecondLevel";
inline constexpr const char* kTut = "tut";
inline constexpr const char* kAutoShoot = "AutoShoot";
inline constexpr const char* kSelectedLoadOut = "SelectedLoadOut";
inline constexpr const char* kStarsValue1 = "stars_value1";  // text
inline constexpr const char* kStarsValue2 = "stars_value2";  // text
inline constexpr const char* kStarsValue3 = "stars_value3";  // text
inline constexpr const char* kVideoWatched = "video_watched";
inline constexpr const char* kPlayingFirstTime = "Playing_first_time";

// Loadout.
inline constexpr const char* kThirdPersonCharacters = "ThirPersonCharacters";
inline constexpr const char* kMyWeapon = "MyWeapon";
inline constexpr const char* kWeaponSel1 = "weapon_sel_1";
inline constexpr const char* kCharacterSel1 = "character_sel_1";
inline constexpr const char* kCurrentWeapon = "current_weapon";
inline constexpr const char* kCurrentCharacter = "current_character";
inline constexpr const char* kTestWeaponNo = "test_weapon_no";
inline constexpr const char* kTestCharacterNo = "test_character_no";

// Rating and sharing.
inline constexpr const char* kSharePrompt = "share_us_propmt";
inline constexpr const char* kRateUsPressed = "rate_us_pressed";
inline constexpr const char* kYesNoRateUs = "yes_no_rate_us";

// Settings.
inline constexpr const char* kPlayerSen = "PlayerSen";    // float, movement speed factor
inline constexpr const char* kSenValue = "sen_value";     // float, look sensitivity
inline constexpr const char* kSoundValue = "sound_value"; // float
inline constexpr const char* kMusicValue = "music_value"; // float
inline constexpr const char* kMusic = "Music";            // text "yes" = muted
inline constexpr const char* kSound = "Sound";            // text "yes" = muted
inline constexpr const char* kAudio = "Audio";            // text
inline constexpr const char* kQuality = "Quality";        // text "low", "medium" or "high"
inline constexpr const char* kLangNum = "LangNum";
inline constexpr const char* kLanguageSelected = "language_selected";

// Consent, ads and analytics.
inline constexpr const char* kPlayerConsent = "PlayerConsent";
inline constexpr const char* kConsent = "consent";
inline constexpr const char* kWhichCountry = "which_country";  // text
inline constexpr const char* kPublisherSite = "publisher_site";  // text, an http(s) address
inline constexpr const char* kDevRel = "dev_rel";
inline constexpr const char* kAdmobAdCount = "Admob_ad_count";
inline constexpr const char* kVidnetAdCount = "Vidnet_ad_count";
inline constexpr const char* kHomeAdCount = "Home_ad_count";
inline constexpr const char* kRewardAdCount = "Reward_ad_count";
inline constexpr const char* kLevelStartCount = "level_start_count";

// Written for old profiles' sake; nothing reads them.
inline constexpr const char* kFakeLoadingTimeFactor = "fake_loading_time_factor";  // float
inline constexpr const char* kLevelEndTotalFps = "level_end_total_fps";            // float

// Composed keys: numbers in decimal without leading zeros.
inline std::string weapons_unlocked(int n) { return "weapons_unlocked_" + std::to_string(n); }
inline std::string characters_unlocked(int n) { return "characters_unlocked_" + std::to_string(n); }
// stat is one of "clipsize", "damage", "stability".
inline std::string weapon_stat(int n, const std::string& stat) {
  return "weapon_" + std::to_string(n) + "_" + stat;
}
inline std::string character_stat(int n, const std::string& stat) {
  return "character_" + std::to_string(n) + "_" + stat;
}
inline std::string level_fail_count(int n) {
  return "level_no_" + std::to_string(n) + "_fail_count";
}

}  // namespace keys
