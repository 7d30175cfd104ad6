#pragma once

namespace zx {
class World;
}

// Asks the battle's voice-line player (the object tagged "interactive_sound") for one of its
// lines by operation name; a scene without one stays silent.
void say_voice_line(zx::World& world, const char* operation);
// The voice-line player is speaking now.
bool voice_line_playing(zx::World& world);
