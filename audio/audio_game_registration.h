/*
 * Declares the registration call; a forward-declared Registry suffices for a reference.
 */
#pragma once

namespace zx {
class Registry;
}

void register_game_audio_components(zx::Registry& r);
