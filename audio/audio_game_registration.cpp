#include "audio/audio_game_registration.h"

#include "audio/FooterSound.h"
#include "audio/interactive_sound_player.h"
#include "audio/play_fx.h"
#include "platform/scene/describe.h"

void register_game_audio_components(zx::Registry& r) {
  r.add<play_fx>();
  r.add<interactive_sound_player>();
  r.add<FooterSound>();
}
