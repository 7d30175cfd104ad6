/*
 * Turns pictures into OpenGL textures and keeps them for the drawers. Named pictures, from PNG
 * files or from set(), share one map; run-time pixels live in a second one keyed by their address.
 * Both paths end in upload(), which makes the texture object, so a GL context must be current from
 * construction to destruction. Successful lookups return pointers into the maps.
 */
#include "platform/render/desktop/gl_texture.h"

#include <algorithm>
#include <fstream>

#include "platform/core/picture.h"
#include "platform/scene/scene_file.h"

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
  // The entry goes in before the search, with id 0, so each null return below leaves the name
  // marked as missing and later calls stop at the lookup above.
  Texture& t = textures_[name];
  // Names are content names, never paths: a name reaching out of its folder is not looked up.
  for (const auto& folder : folders_) {
    const auto resolved = resolve_content_file(folder, "", name, ".png");
    if (!resolved) continue;
    const auto& file = *resolved;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) continue;
    // A picture file is bounded before it is read: a side of kMaxSide holds at most this.
    constexpr std::uintmax_t kMaxFileBytes = 64u << 20;
    const auto bytes = std::filesystem::file_size(file, ec);
    std::string data;
    if (!ec && bytes <= kMaxFileBytes) {
      std::ifstream in(file, std::ios::binary);
      data.resize(static_cast<size_t>(bytes));
      if (!in.read(data.data(), static_cast<std::streamsize>(bytes))) data.clear();
    }
    DecodedPicture picture;
    std::string error = data.empty() ? "cannot be read or larger than 64 MiB" : "";
    // The first folder that has the file decides: a picture that fails here ends the search, and
    // later folders are not tried.
    if (data.empty() || !decode_picture_bytes(data, kMaxSide, picture, error)) {
      problems_.push_back(file.string() + ": " + error);
      return nullptr;
    }
    t = upload(picture.rgba.data(), {picture.width, picture.height}, true);
    return &t;
  }
  return nullptr;
}

const TextureCache::Texture* TextureCache::find(const RuntimePixels& pixels) {
  if (!pixels || pixels.size.x > kMaxSide || pixels.size.y > kMaxSide) return nullptr;
  // A freed buffer's address can be handed out again, so the weak pointer must still lead to the
  // same pixels and the size must match. Contents are not compared: pixels changed in place are
  // not uploaded again.
  if (auto it = uploaded_.find(pixels.rgba.get()); it != uploaded_.end() &&
                                                   it->second.pixels.lock() == pixels.rgba &&
                                                   it->second.texture.size == pixels.size)
    return &it->second.texture;
  // A new picture: first let go of those gone since (their address may even be this one).
  for (auto it = uploaded_.begin(); it != uploaded_.end();) {
    // The same address with another size must go too, or the entry written below would overwrite
    // the old texture's id without deleting it.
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
  // A refused size leaves the picture already under this name in place.
  if (size.x <= 0 || size.y <= 0 || size.x > kMaxSide || size.y > kMaxSide) return;
  Texture& t = textures_[name];
  if (t.id) glDeleteTextures(1, &t.id);
  t = upload(rgba, size, repeat);
}

// Leaves the new texture bound to the active unit and the unpack alignment at 1.
TextureCache::Texture TextureCache::upload(const unsigned char* rgba, glm::ivec2 size,
                                           bool repeat) {
  Texture t;
  t.size = size;
  glGenTextures(1, &t.id);
  glBindTexture(GL_TEXTURE_2D, t.id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Pictures come top row first; texture coordinates count from the bottom.
  std::vector<unsigned char> flipped(static_cast<size_t>(size.x) * size.y * 4);
  // For a 3x2 picture a row is 12 bytes: row 0 of the copy comes from offset 12, row 1 from offset
  // 0.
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
