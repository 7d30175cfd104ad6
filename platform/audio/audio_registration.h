#pragma once

namespace zx {
class Registry;
// AudioSource and AudioListener.
void register_audio_components(Registry& r);
}  // namespace zx
