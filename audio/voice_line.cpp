/*
 * Reaches the scene's voice-line player by its tag, to send it a line or to ask whether it is
 * speaking.
 */
#include "audio/voice_line.h"

#include "audio/interactive_sound_player.h"
#include "platform/audio/audio_source.h"
#include "platform/core/world.h"

void say_voice_line(zx::World& world, const char* operation) {
  if (zx::Object* voice = world.find_with_tag("interactive_sound")) voice->send_message(operation);
}

bool voice_line_playing(zx::World& world) {
  zx::Object* voice = world.find_with_tag("interactive_sound");
  // A missing object, component or audio source counts as not playing.
  auto* player = voice ? voice->get_component<interactive_sound_player>() : nullptr;
  return player && player->audio_player && player->audio_player->is_playing();
}
