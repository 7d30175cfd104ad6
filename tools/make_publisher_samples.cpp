// Makes the sample files of the publisher's web site in content/publisher/, which
// scripts/serve-publisher serves on 127.0.0.1 so that the desktop game shows real house ads:
//   <package>/compaign.html  the campaign text: 16 icon games (package, name), then 5 more
//                            packages, those of the interstitial pictures 1 to 5
//   <package>/ads.jpg        the 512x512 icon sheet, 4x4 cells of 128x128 in reading order
//   inst/1.jpg .. inst/5.jpg the interstitial pictures
//   geo/json                 a country answer of the geolocation service
// Run it by hand when the samples change (the build never does); the files are kept in the
// repository. Everything is drawn from the index, so a run writes the same files every time.
//
//     build/zorvex_publisher_samples content/publisher com.zorvex.robots

#include <stb_image_write.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Rgb {
  float r, g, b;
};

// Colours of the sample games, one per icon.
Rgb hue(int i) {
  const float h = std::fmod(i * 0.618034f, 1.f) * 6.f;
  const float f = h - std::floor(h);
  const float q = 1.f - f;
  switch (static_cast<int>(h)) {
    case 0:
      return {1, f, 0.2f};
    case 1:
      return {q, 1, 0.2f};
    case 2:
      return {0.2f, 1, f};
    case 3:
      return {0.2f, q, 1};
    case 4:
      return {f, 0.2f, 1};
    default:
      return {1, 0.2f, q};
  }
}

void put(std::vector<unsigned char>& px, int w, int x, int y, Rgb c) {
  unsigned char* p = &px[(static_cast<size_t>(y) * w + x) * 3];
  p[0] = static_cast<unsigned char>(std::fmin(1.f, std::fmax(0.f, c.r)) * 255);
  p[1] = static_cast<unsigned char>(std::fmin(1.f, std::fmax(0.f, c.g)) * 255);
  p[2] = static_cast<unsigned char>(std::fmin(1.f, std::fmax(0.f, c.b)) * 255);
}

// One icon: a rounded tile in the game's colour with `sides` spokes of a robot's visor.
Rgb icon_pixel(int game, float u, float v) {
  const Rgb c = hue(game);
  const float dx = u - 0.5f, dy = v - 0.5f;
  const float r = std::sqrt(dx * dx + dy * dy);
  const float a = std::atan2(dy, dx);
  const int sides = 3 + game % 5;
  const float star = 0.28f + 0.08f * std::cos(a * sides);
  const float edge = std::fmax(std::fabs(dx), std::fabs(dy));
  if (edge > 0.47f) return {0.08f, 0.08f, 0.1f};
  if (r < star) return {1.f - 0.5f * c.r, 1.f - 0.5f * c.g, 1.f - 0.5f * c.b};
  const float shade = 0.55f + 0.45f * (1.f - v);
  return {c.r * shade, c.g * shade, c.b * shade};
}

bool write_jpg(const std::filesystem::path& path, int w, int h,
               const std::vector<unsigned char>& px) {
  std::filesystem::create_directories(path.parent_path());
  return stbi_write_jpg(path.string().c_str(), w, h, 3, px.data(), 92) != 0;
}

const char* kNames[16] = {"Robot Arena",    "Steel Sniper",  "Drone Strike",  "Mech Rally",
                          "Tank Brigade",   "Sky Raiders",   "Circuit Siege", "Iron Commando",
                          "Laser Garrison", "Bolt Runner",   "Cyber Outpost", "Titan Duel",
                          "Gear Fortress",  "Rust Frontier", "Plasma Patrol", "Chrome Legion"};
const char* kWords[16] = {"arena",    "sniper",   "drone",    "rally",  "brigade", "raiders",
                          "siege",    "commando", "garrison", "runner", "outpost", "duel",
                          "fortress", "frontier", "patrol",   "legion"};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s OUT_DIR PACKAGE_ID\n", argv[0]);
    return 2;
  }
  const std::filesystem::path out = argv[1];
  const std::string package = argv[2];
  const std::filesystem::path game_dir = out / package;
  std::filesystem::create_directories(game_dir);

  // The campaign text: a line break after some commas, as the publisher's tool writes it.
  std::string text;
  for (int i = 0; i < 16; ++i)
    text +=
        "com.zorvexpub." + std::string(kWords[i]) + "," + kNames[i] + (i % 4 == 3 ? ",\n" : ",");
  for (int k = 1; k <= 5; ++k)
    text += "com.zorvexpub." + std::string(kWords[k * 3 - 1]) + (k < 5 ? ",\n" : "\n");
  std::ofstream(game_dir / "compaign.html", std::ios::binary) << text;

  // The icon sheet. Rows of the picture run from the top; icon k (1..16) is at reading
  // position k, the first row of icons at the top.
  const int sheet = 512, cell = 128;
  std::vector<unsigned char> px(static_cast<size_t>(sheet) * sheet * 3);
  for (int y = 0; y < sheet; ++y)
    for (int x = 0; x < sheet; ++x) {
      const int game = (y / cell) * 4 + x / cell;
      put(px, sheet, x, y, icon_pixel(game, (x % cell + 0.5f) / cell, (y % cell + 0.5f) / cell));
    }
  if (!write_jpg(game_dir / "ads.jpg", sheet, sheet, px)) return 1;

  // The interstitial pictures: picture k shows the game of campaign entry 32 + k.
  const int w = 800, h = 480;
  for (int k = 1; k <= 5; ++k) {
    std::vector<unsigned char> inst(static_cast<size_t>(w) * h * 3);
    const int game = k * 3 - 1;
    const Rgb c = hue(game);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const float u = (x + 0.5f) / w, v = (y + 0.5f) / h;
        Rgb p{c.r * (0.25f + 0.5f * v), c.g * (0.25f + 0.5f * v), c.b * (0.25f + 0.5f * v)};
        // The game's icon, large, left of the middle; a play button to the right.
        const float iu = (u - 0.12f) / 0.36f, iv = (v - 0.2f) / 0.6f;
        if (iu >= 0 && iu < 1 && iv >= 0 && iv < 1) p = icon_pixel(game, iu, iv);
        const float bu = (u - 0.72f) / 0.12f, bv = (v - 0.5f) / 0.2f;
        if (std::fabs(bv) < 1 && bu > -1 && bu < 1 - std::fabs(bv) * 0.0f &&
            bu * 0.5f + 0.5f > std::fabs(bv) * 0.9f)
          p = {1, 1, 1};
        if ((x / 40 + y / 40) % 2 == 0 && v > 0.92f) p = {0.1f, 0.1f, 0.1f};
        put(inst, w, x, y, p);
      }
    if (!write_jpg(out / "inst" / (std::to_string(k) + ".jpg"), w, h, inst)) return 1;
  }

  // A geolocation answer: compact, country code first, country name second.
  std::filesystem::create_directories(out / "geo");
  std::ofstream(out / "geo" / "json", std::ios::binary)
      << R"({"countryCode":"DE","country":"Germany","city":"Berlin","query":"127.0.0.1"})";
  return 0;
}
