#include "platform/render/desktop/gl_texture.h"
#include "platform/scene/scene_file.h"

#include <algorithm>

#include <stb_image.h>

namespace zx {

TextureCache::TextureCache(std::vector<std::filesystem::path> folders)
    : folders_(std::move(folders)) {
  const unsigned char white[4] = {255, 255, 255, 255};
  white_ = upload(white, {1, 1}, false).id;
}

TextureCache::~TextureCache() {
  for (auto& [name, t] : textures_)
    if (t.id) glDeleteTextures(1, &t.id);
  for (auto& [at, u] : uploaded_) glDeleteTextures(1, &u.texture.id);
  glDeleteTextures(1, &white_);
}

const TextureCache::Texture* TextureCache::find(const std::string& name) {
  if (name.empty()) return nullptr;
  if (auto it = textures_.find(name); it != textures_.end())
    return it->second.id ? &it->second : nullptr;
  Texture& t = textures_[name];
  // Names are content names, never paths: a name reaching out of its folder is not looked up.
  for (const auto& folder : folders_) {
    const auto resolved = resolve_content_file(folder, "", name, ".png");
    if (!resolved) continue;
    const auto& file = *resolved;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) continue;
    int w = 0, h = 0, channels = 0;
    if (!stbi_info(file.c_str(), &w, &h, &channels) || w <= 0 || h <= 0 || w > kMaxSide ||
        h > kMaxSide) {
      problems_.push_back(file.string() + ": not a picture of at most " + std::to_string(kMaxSide) +
                          " pixels a side");
      return nullptr;
    }
    unsigned char* pixels = stbi_load(file.c_str(), &w, &h, &channels, 4);
    if (!pixels) {
      problems_.push_back(file.string() + ": " + stbi_failure_reason());
      return nullptr;
    }
    t = upload(pixels, {w, h}, true);
    stbi_image_free(pixels);
    return &t;
  }
  return nullptr;
}

const TextureCache::Texture* TextureCache::find(const RuntimePixels& pixels) {
  if (!pixels || pixels.size.x > kMaxSide || pixels.size.y > kMaxSide) return nullptr;
  if (auto it = uploaded_.find(pixels.rgba.get()); it != uploaded_.end() &&
                                                   it->second.pixels.lock() == pixels.rgba &&
                                                   it->second.texture.size == pixels.size)
    return &it->second.texture;
  // A new picture: first let go of those gone since (their address may even be this one).
  for (auto it = uploaded_.begin(); it != uploaded_.end();) {
    if (it->second.pixels.expired() || it->first == pixels.rgba.get()) {
      glDeleteTextures(1, &it->second.texture.id);
      it = uploaded_.erase(it);
    } else {
      ++it;
    }
  }
  Uploaded& u = uploaded_[pixels.rgba.get()];
  u.pixels = pixels.rgba;
  u.texture = upload(pixels.rgba.get(), pixels.size, false);
  return &u.texture;
}

void TextureCache::set(const std::string& name, const unsigned char* rgba, glm::ivec2 size,
                       bool repeat) {
  if (size.x <= 0 || size.y <= 0 || size.x > kMaxSide || size.y > kMaxSide) return;
  Texture& t = textures_[name];
  if (t.id) glDeleteTextures(1, &t.id);
  t = upload(rgba, size, repeat);
}

TextureCache::Texture TextureCache::upload(const unsigned char* rgba, glm::ivec2 size,
                                           bool repeat) {
  Texture t;
  t.size = size;
  glGenTextures(1, &t.id);
  glBindTexture(GL_TEXTURE_2D, t.id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Pictures come top row first; texture coordinates count from the bottom.
  std::vector<unsigned char> flipped(static_cast<size_t>(size.x) * size.y * 4);
  const size_t row = static_cast<size_t>(size.x) * 4;
  for (int y = 0; y < size.y; ++y)
    std::copy_n(rgba + row * (size.y - 1 - y), row, flipped.data() + row * y);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               flipped.data());
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  return t;
}

}  // namespace zx
