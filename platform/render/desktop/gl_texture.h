#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <epoxy/gl.h>
#include <glm/glm.hpp>

#include "platform/core/pixels.h"

namespace zx {

// Pictures by name for the drawers: PNG files looked up in the given folders on first use,
// or pixels handed in by whoever made them (downloads, render targets). A name that cannot
// be read is remembered as missing, so a bad file is read (and reported) once.
class TextureCache {
 public:
  struct Texture {
    GLuint id = 0;
    glm::ivec2 size{0};
  };
  // Larger pictures are refused rather than handed to the driver.
  static constexpr int kMaxSide = 8192;

  explicit TextureCache(std::vector<std::filesystem::path> folders);
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  // Null when there is no such picture.
  const Texture* find(const std::string& name);
  // Replaces (or adds) a picture from RGBA pixels, rows from the top; `repeat` tiles it
  // beyond the 0..1 texture square (a model's), else its edges stretch.
  void set(const std::string& name, const unsigned char* rgba, glm::ivec2 size,
           bool repeat = false);
  // Pixels made at run time, uploaded the first time they are drawn; the textures of pixels
  // that nobody holds any more are let go. Null for empty pixels.
  const Texture* find(const RuntimePixels& pixels);
  // A 1x1 white picture: untextured draws sample it, so one shader serves both.
  GLuint white() const { return white_; }
  // Files that exist but could not be read, with why.
  const std::vector<std::string>& problems() const { return problems_; }

 private:
  Texture upload(const unsigned char* rgba, glm::ivec2 size, bool repeat);

  std::vector<std::filesystem::path> folders_;
  std::map<std::string, Texture, std::less<>> textures_;  // id 0: known to be missing
  std::vector<std::string> problems_;
  struct Uploaded {
    std::weak_ptr<const unsigned char> pixels;
    Texture texture;
  };
  std::map<const unsigned char*, Uploaded> uploaded_;
  GLuint white_ = 0;
};

}  // namespace zx
