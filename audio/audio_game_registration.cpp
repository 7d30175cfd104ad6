/*
 * Adds the game's audio components to the registry passed in, one type at a time. Nothing is
 * discovered automatically, so a new component needs both its header included here and its own add
 * line below.
 */
#include "audio/audio_game_registration.h"

#include "audio/AudioPause.h"
#include "audio/FooterSound.h"
#include "audio/LanguageBG.h"
#include "audio/LanguageNumHandler.h"
#include "audio/PlayerSpeedSlider.h"
#include "audio/ingame_music.h"
#include "audio/interactive_sound_player.h"
#include "audio/music_sound_on_off.h"
#include "audio/music_value.h"
#include "audio/play_fx.h"
#include "audio/sensitivity_value.h"
#include "audio/sound_value.h"
#include "platform/scene/describe.h"

void register_game_audio_components(zx::Registry& r) {
  r.add<play_fx>();
  r.add<interactive_sound_player>();
  r.add<FooterSound>();
  r.add<LanguageBG>();
  r.add<LanguageNumHandler>();
  r.add<music_value>();
  r.add<sound_value>();
  r.add<sensitivity_value>();
  r.add<PlayerSpeedSlider>();
  r.add<music_sound_on_off>();
  r.add<AudioPause>();
  r.add<ingame_music>();
}
